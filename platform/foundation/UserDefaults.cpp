#include "foundation/UserDefaults.h"

#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/PropertyList.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fnd {

namespace {

std::mutex& standardLock()
{
    static std::mutex lock;
    return lock;
}

// The standard instance is not destroyed by static destruction: code
// anywhere may use it until the very end of the process. An exit handler
// saves it, stops its background thread and frees it instead.
UserDefaults*& standardInstance()
{
    static UserDefaults* instance = nullptr;
    return instance;
}

// Instances dropped by resetStandardForTesting stay alive for the references
// still held to them, and are freed at exit.
std::vector<UserDefaults*>& retiredInstances()
{
    static std::vector<UserDefaults*> retired;
    return retired;
}

void freeDefaultsAtExit()
{
    std::lock_guard guard(standardLock());
    delete standardInstance();  // saves, stops the background thread
    standardInstance() = nullptr;
    for (UserDefaults* retired : retiredInstances())
        delete retired;
    retiredInstances().clear();
}

std::string numberText(const Value& value)
{
    if (value.isBool())
        return value.boolValue() ? "1" : "0";
    if (value.isInteger())
        return std::to_string(value.integerValue());
    char text[64];
    auto result = std::to_chars(text, text + sizeof text, value.doubleValue());
    return std::string(text, result.ptr);
}

}  // namespace

UserDefaults& UserDefaults::standard()
{
    std::lock_guard guard(standardLock());
    UserDefaults*& instance = standardInstance();
    if (!instance) {
        static bool exitHandlerInstalled = false;
        if (!exitHandlerInstalled) {
            retiredInstances();  // built first, so that it outlives the exit handler's run
            std::atexit(freeDefaultsAtExit);
            exitHandlerInstalled = true;
        }
        instance = new UserDefaults(Paths::appendingPathComponent(Paths::preferencesDirectory(), kFileName));
    }
    return *instance;
}

void UserDefaults::resetStandardForTesting()
{
    std::lock_guard guard(standardLock());
    UserDefaults*& instance = standardInstance();
    if (instance) {
        // Kept alive for references still held; it neither saves nor
        // autosaves any more, as if its process had died.
        instance->stopAutosave();
        {
            std::lock_guard instanceGuard(instance->lock_);
            instance->writesToDisk_ = false;
        }
        retiredInstances().push_back(instance);
        instance = nullptr;
    }
}

UserDefaults::UserDefaults(std::string filePath) : path_(std::move(filePath)), ownerPid_(static_cast<int>(getpid()))
{
    load();
}

UserDefaults::~UserDefaults()
{
    stopAutosave();
    // A forked child shares the parent's unsaved changes; only the process
    // that made them writes them.
    if (static_cast<int>(getpid()) == ownerPid_)
        synchronize();
}

void UserDefaults::load()
{
    auto bytes = FileManager::readFile(path_);
    if (!bytes) {
        if (bytes.error().userInfo[FileManager::kPOSIXErrorKey].integerValue() != ENOENT)
            log("User defaults could not be read, starting empty: " + bytes.error().localizedDescription());
        return;
    }
    auto value = PropertyList::propertyListWithData(*bytes);
    if (value && value->isDictionary()) {
        persistent_ = value->dictionaryValue();
        return;
    }
    std::string reason = value ? "its root is not a dictionary" : value.error().localizedDescription();
    std::string aside = path_ + ".corrupt";
    FileManager::removeItem(aside);
    auto moved = FileManager::moveItem(path_, aside);
    log("User defaults in " + path_ + " are damaged (" + reason + "); starting empty" +
        (moved ? ", the old file is kept as " + aside : std::string()));
}

const Value* UserDefaults::lookup(std::string_view key) const
{
    if (auto found = persistent_.find(key); found != persistent_.end())
        return &found->second;
    if (auto found = registration_.find(key); found != registration_.end())
        return &found->second;
    return nullptr;
}

Value UserDefaults::objectForKey(std::string_view key) const
{
    std::lock_guard guard(lock_);
    const Value* value = lookup(key);
    return value ? *value : Value();
}

bool UserDefaults::boolForKey(std::string_view key) const
{
    std::lock_guard guard(lock_);
    const Value* value = lookup(key);
    return value && (value->isNumber() || value->isString()) && value->boolValue();
}

int64_t UserDefaults::integerForKey(std::string_view key) const
{
    std::lock_guard guard(lock_);
    const Value* value = lookup(key);
    return value && (value->isNumber() || value->isString()) ? value->integerValue() : 0;
}

double UserDefaults::doubleForKey(std::string_view key) const
{
    std::lock_guard guard(lock_);
    const Value* value = lookup(key);
    return value && (value->isNumber() || value->isString()) ? value->doubleValue() : 0.0;
}

float UserDefaults::floatForKey(std::string_view key) const { return static_cast<float>(doubleForKey(key)); }

std::optional<std::string> UserDefaults::stringForKey(std::string_view key) const
{
    std::lock_guard guard(lock_);
    const Value* value = lookup(key);
    if (!value)
        return std::nullopt;
    if (value->isString())
        return value->string();
    if (value->isNumber())
        return numberText(*value);
    return std::nullopt;
}

std::optional<Value::Array> UserDefaults::arrayForKey(std::string_view key) const
{
    std::lock_guard guard(lock_);
    const Value* value = lookup(key);
    if (!value || !value->isArray())
        return std::nullopt;
    return value->arrayValue();
}

std::optional<std::vector<std::string>> UserDefaults::stringArrayForKey(std::string_view key) const
{
    auto array = arrayForKey(key);
    if (!array)
        return std::nullopt;
    std::vector<std::string> strings;
    for (const Value& item : *array) {
        if (!item.isString())
            return std::nullopt;
        strings.push_back(item.string());
    }
    return strings;
}

std::optional<Value::Dictionary> UserDefaults::dictionaryForKey(std::string_view key) const
{
    std::lock_guard guard(lock_);
    const Value* value = lookup(key);
    if (!value || !value->isDictionary())
        return std::nullopt;
    return value->dictionaryValue();
}

std::optional<Data> UserDefaults::dataForKey(std::string_view key) const
{
    std::lock_guard guard(lock_);
    const Value* value = lookup(key);
    if (!value || !value->isData())
        return std::nullopt;
    return value->data();
}

void UserDefaults::setBool(bool value, std::string_view key) { setObject(Value(value), key); }
void UserDefaults::setInteger(int64_t value, std::string_view key) { setObject(Value(value), key); }
void UserDefaults::setFloat(float value, std::string_view key) { setObject(Value(value), key); }
void UserDefaults::setDouble(double value, std::string_view key) { setObject(Value(value), key); }

bool UserDefaults::setObject(const Value& value, std::string_view key)
{
    if (value.isNull()) {
        removeObjectForKey(key);
        return true;
    }
    if (!PropertyList::isValidPropertyList(value) || !PropertyList::isValidPropertyList(Value(key))) {
        log("User defaults refused a value for \"" + std::string(key) + "\": it cannot be stored in a property list (" +
            value.description() + ")");
        return false;
    }
    std::lock_guard guard(lock_);
    persistent_.insert_or_assign(std::string(key), value);
    changed();
    return true;
}

void UserDefaults::removeObjectForKey(std::string_view key)
{
    std::lock_guard guard(lock_);
    auto found = persistent_.find(key);
    if (found == persistent_.end())
        return;
    persistent_.erase(found);
    changed();
}

void UserDefaults::registerDefaults(const Value::Dictionary& defaults)
{
    std::lock_guard guard(lock_);
    for (const auto& [key, value] : defaults)
        registration_.insert_or_assign(key, value);
}

Value::Dictionary UserDefaults::dictionaryRepresentation() const
{
    std::lock_guard guard(lock_);
    Value::Dictionary merged = registration_;
    for (const auto& [key, value] : persistent_)
        merged.insert_or_assign(key, value);
    return merged;
}

bool UserDefaults::synchronize()
{
    std::lock_guard writing(writeLock_);
    Value snapshot;
    uint64_t generation;
    {
        std::lock_guard guard(lock_);
        if (generation_ == savedGeneration_ || !writesToDisk_)
            return true;
        snapshot = Value(persistent_);
        generation = generation_;
    }
    std::string folder = Paths::deletingLastPathComponent(path_);
    if (!folder.empty())
        FileManager::createDirectory(folder);
    // The defaults hold the web services' tokens and secrets: only the user
    // reads them, also when an earlier version left the file readable by all.
    auto written = PropertyList::writePropertyList(snapshot, path_, 0600);
    if (!written) {
        log("User defaults could not be saved: " + written.error().localizedDescription());
        return false;
    }
    if (::chmod(path_.c_str(), 0600) != 0)
        log("User defaults at " + path_ + " could not be made private: " + std::strerror(errno));
    std::lock_guard guard(lock_);
    if (generation > savedGeneration_)
        savedGeneration_ = generation;
    return true;
}

void UserDefaults::setAutosaveDelay(std::chrono::milliseconds delay)
{
    std::lock_guard guard(lock_);
    autosaveDelay_ = delay;
    autosaveWake_.notify_all();
}

void UserDefaults::changed()
{
    ++generation_;
    if (stopping_ || static_cast<int>(getpid()) != ownerPid_)
        return;
    if (!autosaveThread_)
        autosaveThread_ = std::make_unique<std::thread>([this] { autosaveLoop(); });
    autosaveWake_.notify_all();
}

void UserDefaults::autosaveLoop()
{
    std::unique_lock guard(lock_);
    uint64_t failedGeneration = 0;
    while (!stopping_) {
        if (generation_ == savedGeneration_ || generation_ == failedGeneration) {
            autosaveWake_.wait(guard);
            continue;
        }
        // Changes made meanwhile join this save rather than postpone it.
        auto due = std::chrono::steady_clock::now() + autosaveDelay_;
        if (autosaveWake_.wait_until(guard, due, [&] { return stopping_; }))
            break;
        uint64_t attempted = generation_;
        guard.unlock();
        bool saved = synchronize();
        guard.lock();
        // After a failure, wait for the next change (or an explicit
        // synchronize) instead of retrying in a tight loop.
        if (!saved)
            failedGeneration = attempted;
    }
}

void UserDefaults::stopAutosave()
{
    {
        std::lock_guard guard(lock_);
        stopping_ = true;
        autosaveWake_.notify_all();
    }
    if (!autosaveThread_)
        return;
    if (static_cast<int>(getpid()) == ownerPid_) {
        autosaveThread_->join();
        autosaveThread_.reset();
    } else {
        // A forked child has only a copy of the thread's handle, not the
        // thread: there is nothing to join, and destroying the joinable
        // handle would abort, so it is let go.
        (void)autosaveThread_.release();
    }
}

}  // namespace fnd
