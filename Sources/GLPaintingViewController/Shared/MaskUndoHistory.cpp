#include "GLPaintingViewController/Shared/MaskUndoHistory.h"

#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/PropertyList.h"

#include <algorithm>
#include <set>

namespace {

constexpr std::string_view kStepFilePrefix = "mask";
constexpr std::string_view kStepFileExtension = ".msk";
// The number of a step file's name "mask<digits>.msk", or -1.
long stepNumberOfName(std::string_view name)
{
    return fnd::Paths::numberInFileName(name, kStepFilePrefix, kStepFileExtension).value_or(-1);
}

void deleteQuietly(const std::string& path)
{
    auto removed = fnd::FileManager::removeItem(path);
    if (!removed && removed.error().code != fnd::FileManager::NoSuchFileError)
        fnd::log("Mask painter: cannot delete " + path + ": " + removed.error().localizedDescription());
}

// The action's word ("mask:" or "invert:") and the space after it.
std::string_view actionPrefixOf(std::string_view action)
{
    for (std::string_view word : {MaskUndoHistory::kMaskAction, MaskUndoHistory::kInvertAction})
        if (action.size() > word.size() && action.starts_with(word) && action[word.size()] == ' ')
            return action.substr(0, word.size() + 1);
    return {};
}

}  // namespace

MaskUndoHistory::MaskUndoHistory(std::string folder) : folder_(std::move(folder)) {}

void MaskUndoHistory::setSteps(std::vector<MaskUndoStep> steps)
{
    steps_ = std::move(steps);
    index_ = std::min(index_, int(steps_.size()));
}

void MaskUndoHistory::setCurrentIndex(int index) { index_ = std::clamp(index, 0, int(steps_.size())); }

std::string MaskUndoHistory::stepFilePath(const MaskUndoStep& step)
{
    const std::string_view prefix = actionPrefixOf(step.action);
    return prefix.empty() ? std::string() : step.action.substr(prefix.size());
}

bool MaskUndoHistory::isStepFile(std::string_view path) const
{
    return fnd::Paths::deletingLastPathComponent(path) == folder_ &&
        stepNumberOfName(fnd::Paths::lastPathComponent(path)) >= 0;
}

bool MaskUndoHistory::hasMaskStep() const
{
    return std::any_of(steps_.begin(), steps_.end(),
                       [](const MaskUndoStep& step) { return actionPrefixOf(step.action).starts_with(kMaskAction); });
}

bool MaskUndoHistory::isUndoEnabled() const { return !steps_.empty() && index_ > 0; }

int MaskUndoHistory::indexForUndo() const { return index_ >= 2 ? index_ - 2 : 0; }

int MaskUndoHistory::indexForRedo() const { return index_ > 0 ? index_ : 0; }

std::vector<long> MaskUndoHistory::stepFileNumbers() const
{
    std::vector<long> numbers;
    auto names = fnd::FileManager::contentsOfDirectory(folder_);
    if (!names)
        return numbers;
    for (const auto& name : *names)
        if (const long n = stepNumberOfName(name); n >= 0)
            numbers.push_back(n);
    return numbers;
}

std::string MaskUndoHistory::nextStepPath() const
{
    const std::vector<long> numbers = stepFileNumbers();
    const long next = numbers.empty() ? 0 : *std::max_element(numbers.begin(), numbers.end()) + 1;
    return fnd::Paths::appendingPathComponent(
        folder_, std::string(kStepFilePrefix) + std::to_string(next) + std::string(kStepFileExtension));
}

void MaskUndoHistory::trimToIndex()
{
    while (int(steps_.size()) > index_)
        removeStep(int(steps_.size()) - 1);
}

bool MaskUndoHistory::isEntryFile(std::string_view path) const
{
    return std::any_of(entrySteps_.begin(), entrySteps_.end(),
                       [&](const MaskUndoStep& step) { return stepFilePath(step) == path; });
}

void MaskUndoHistory::removeStep(int i)
{
    if (i < 0 || i >= int(steps_.size()))
        return;
    const std::string path = stepFilePath(steps_[size_t(i)]);
    steps_.erase(steps_.begin() + i);
    index_ = std::min(index_, int(steps_.size()));
    // A path from a record is only trusted to name a file of ours; an entry
    // step's file waits for Done, since Cancel brings the step back.
    if (!isEntryFile(path))
        removeStepFile(path);
}

void MaskUndoHistory::removeStepFile(std::string_view path) const
{
    if (isStepFile(path))
        deleteQuietly(std::string(path));
}

void MaskUndoHistory::append(std::string_view action, std::string_view path, int invertState)
{
    steps_.push_back({std::string(action) + " " + std::string(path), invertState});
    index_ = int(steps_.size());
}

void MaskUndoHistory::markEntry()
{
    entrySteps_ = steps_;
    entryIndex_ = index_;
}

void MaskUndoHistory::deleteStepFilesExcept(const std::vector<MaskUndoStep>& keep) const
{
    std::set<std::string> kept;
    for (const auto& step : keep)
        kept.insert(stepFilePath(step));
    auto names = fnd::FileManager::contentsOfDirectory(folder_);
    if (!names)
        return;
    for (const auto& name : *names) {
        const std::string path = fnd::Paths::appendingPathComponent(folder_, name);
        if (stepNumberOfName(name) >= 0 && !kept.contains(path))
            deleteQuietly(path);
    }
}

void MaskUndoHistory::rollBackToEntry()
{
    deleteStepFilesExcept(entrySteps_);
    steps_ = entrySteps_;
    index_ = entryIndex_;
}

void MaskUndoHistory::commit()
{
    deleteStepFilesExcept(steps_);
    markEntry();
}

void MaskUndoHistory::clear()
{
    deleteQuietly(folder_);
    if (auto made = fnd::FileManager::createDirectory(folder_); !made)
        fnd::log("Mask painter: cannot create " + folder_ + ": " + made.error().localizedDescription());
    steps_.clear();
    index_ = 0;
    markEntry();
}

fnd::Value MaskUndoHistory::propertyList() const
{
    fnd::Value list = fnd::Value::array();
    for (const auto& step : steps_)
        list.append(fnd::Value::dictionary(
            {{std::string(kActionKey), step.action}, {std::string(kInvertStateKey), step.invertState}}));
    return list;
}

fnd::Result<void> MaskUndoHistory::save(std::string_view listPath) const
{
    return fnd::PropertyList::writePropertyList(propertyList(), listPath);
}

std::string MaskUndoHistory::problemWithStoredSteps(const std::vector<MaskUndoStep>& steps, int64_t index,
                                                    uint64_t stepFileLength) const
{
    if (steps.empty())
        return "it has no steps";
    if (index < 0 || index > int64_t(steps.size()))
        return "its index " + std::to_string(index) + " is outside 0 to " + std::to_string(steps.size());
    std::set<std::string> seen;
    for (size_t i = 0; i < steps.size(); ++i) {
        const std::string path = stepFilePath(steps[i]);
        const std::string which = "step " + std::to_string(i) + " (\"" + steps[i].action + "\")";
        if (!isStepFile(path))
            return which + " names no step file of " + folder_;
        if (!seen.insert(path).second)
            return which + " names the file of an earlier step";
        auto attributes = fnd::FileManager::attributesOfItem(path);
        if (!attributes)
            return which + ": " + attributes.error().localizedDescription();
        if (attributes->type != fnd::FileType::Regular || attributes->size != stepFileLength)
            return which + ": " + path + " is not a mask of " + std::to_string(stepFileLength) + " bytes";
    }
    return {};
}

bool MaskUndoHistory::restore(std::string_view listPath, int64_t index, uint64_t stepFileLength)
{
    std::vector<MaskUndoStep> stored;
    std::string problem;
    auto list = fnd::PropertyList::propertyListWithContentsOfFile(listPath);
    if (!list) {
        problem = "the step list cannot be read: " + list.error().localizedDescription();
    } else if (!list->isArray()) {
        problem = "the step list is not an array";
    } else {
        for (const auto& record : list->arrayValue()) {
            const fnd::Value& action = record[kActionKey];
            const fnd::Value& invertState = record[kInvertStateKey];
            if (!action.isString() || !(invertState.isNull() || invertState.isNumber())) {
                problem = "a step record is not an action and a reverse flag: " + record.description();
                break;
            }
            stored.push_back({action.string(), invertState.intValue()});
        }
        if (problem.empty())
            problem = problemWithStoredSteps(stored, index, stepFileLength);
    }
    if (!problem.empty()) {
        fnd::log("Mask painter: the undo history in " + folder_ + " is discarded: " + problem);
        discard(listPath);
        return false;
    }
    steps_ = std::move(stored);
    index_ = int(index);
    deleteStepFilesExcept(steps_);
    markEntry();
    return true;
}

void MaskUndoHistory::discard(std::string_view listPath)
{
    clear();
    deleteQuietly(std::string(listPath));
}
