#include "postcard/session/PCSessionManager.h"

#include "foundation/Bundle.h"
#include "foundation/DispatchQueue.h"
#include "foundation/FileManager.h"
#include "foundation/NotificationCenter.h"
#include "foundation/UserDefaults.h"
#include "postcard/json/PC_JSONDecoder.h"

namespace {

// The reply's text at the key; nothing when absent or not text.
std::optional<std::string> textAt(const fnd::Value& reply, std::string_view key)
{
    const fnd::Value& value = reply[key];
    if (!value.isString())
        return std::nullopt;
    return value.string();
}

// The usable entries of a country list: dictionaries with a text "name".
fnd::Value usableCountries(const fnd::Value& list)
{
    fnd::Value result = fnd::Value::array();
    for (const fnd::Value& country : list.arrayValue())
        if (country.isDictionary() && country["name"].isString())
            result.append(country);
    return result;
}

// The bundled country list, decoded; nothing when missing or broken.
std::optional<fnd::Value> readBundledCountries()
{
    auto path = fnd::Bundle::main().pathForResource("countries", "json", "Postcard.framework/Resources");
    if (!path)
        return std::nullopt;
    auto bytes = fnd::FileManager::readFile(*path);
    auto decoder = PC_JSONDecoder::decoder();
    if (!bytes || !decoder)
        return std::nullopt;
    return decoder->objectWithData(&*bytes);
}

}  // namespace

std::shared_ptr<PCSessionManager> PCSessionManager::init()
{
    auto manager = std::make_shared<PCSessionManager>();
    becomeShared(manager);
    manager->_retrieveCountries();
    return manager;
}

std::optional<std::string> PCSessionManager::sharedVerification()
{
    auto session = sharedManager();
    return session ? session->verification() : std::nullopt;
}

PCSessionManager::PCSessionManager()
    : countries_(fnd::Value::array({fnd::Value::dictionary({{"name", "United States"}, {"timing", "2-5 days"}})}))
{
    auto stored = fnd::UserDefaults::standard().objectForKey(kVerificationDefaultsKey);
    if (stored.isString() && !stored.string().empty())
        verification_ = stored.string();
}

PCSessionManager::~PCSessionManager()
{
    if (accountModel_)
        accountModel_->cancel();
    if (countryModel_)
        countryModel_->cancel();
}

void PCSessionManager::updateVerification(std::optional<std::string> verification)
{
    fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
    if (verification)
        defaults.setObject(*verification, kVerificationDefaultsKey);
    else
        defaults.removeObjectForKey(kVerificationDefaultsKey);
    defaults.synchronize();
    verification_ = std::move(verification);
}

void PCSessionManager::updateCardApiAuthentication(bool loggedIn)
{
    fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
    defaults.setBool(loggedIn, kLoggedIntoCardApiDefaultsKey);
    defaults.synchronize();
    fnd::NotificationCenter::defaultCenter().post(
        std::string(PCSessionManagerDidChangeCardApiAuthorizationNotification));
}

bool PCSessionManager::loggedIntoCardApi() const
{
    return fnd::UserDefaults::standard().boolForKey(kLoggedIntoCardApiDefaultsKey);
}

void PCSessionManager::retrieveAccountInfo()
{
    if (accountModel_ || !verification_ || !loggedIntoCardApi() || hasRetrievedAccount_)
        return;
    accountModel_ = std::make_shared<PCCardApiModel>();
    accountModel_->setDelegate(weak_from_this());
    accountModel_->retrieveAccountInfo(verification_);
}

void PCSessionManager::_retrieveCountries()
{
    if (countryModel_ || readingCountries_)
        return;
    readingCountries_ = true;
    std::weak_ptr<PCSessionManager> weak = weak_from_this();
    fnd::DispatchQueue::global()->async([weak] {
        std::optional<fnd::Value> bundled = readBundledCountries();
        fnd::DispatchQueue::main()->async([weak, bundled = std::move(bundled)] {
            auto self = weak.lock();
            if (!self)
                return;
            self->readingCountries_ = false;
            if (bundled)
                self->takeCountries(*bundled);
            self->requestCountriesFromService();
        });
    });
}

void PCSessionManager::requestCountriesFromService()
{
    if (countryModel_)
        return;
    countryModel_ = std::make_shared<PCCardApiModel>();
    countryModel_->setDelegate(weak_from_this());
    // The bundled list stands in when the service cannot be reached, and
    // the hello sent beside this request tells the user and the log so.
    countryModel_->setQuietWhenUnreachable(true);
    countryModel_->retrieveCountries();
}

void PCSessionManager::takeCountries(const fnd::Value& decoded)
{
    if (!decoded.isDictionary() || !decoded["countries"].isArray())
        return;
    // A list without one usable entry would leave the screens nothing to offer.
    fnd::Value countries = usableCountries(decoded["countries"]);
    if (countries.count() > 0)
        countries_ = std::move(countries);
}

void PCSessionManager::takeAccountInfo(const fnd::Value& reply)
{
    hasRetrievedAccount_ = true;
    if (auto postalCode = textAt(reply, "postalcode"))
        postalCode_ = std::move(postalCode);
    const auto first = textAt(reply, "firstname");
    const auto last = textAt(reply, "lastname");
    if (auto displayName = textAt(reply, "displayname"))
        name_ = std::move(displayName);
    else if (auto name = textAt(reply, "name"))
        name_ = std::move(name);
    else if (first && last)
        name_ = *first + " " + *last;
    else if (first)
        name_ = first;
    else if (last)
        name_ = last;
}

void PCSessionManager::APIModelDidFinish(PCAPIModel& model, int requestType)
{
    if (requestType == PCCardApiRequestAccountInfo && &model == accountModel_.get()) {
        const fnd::Value reply = model.data().value_or(fnd::Value());
        accountModel_.reset();
        if (PCCardApiModel::isReadableReply(reply))
            takeAccountInfo(reply);
    } else if (requestType == PCCardApiRequestCountries && &model == countryModel_.get() && model.data()) {
        // The request stays held: the service is asked once per manager.
        takeCountries(*model.data());
    }
}

void PCSessionManager::APIModelDidFinish(PCAPIModel& model, int requestType, const std::optional<fnd::Error>&)
{
    if (requestType == PCCardApiRequestAccountInfo && &model == accountModel_.get())
        accountModel_.reset();
    else if (requestType == PCCardApiRequestCountries && &model == countryModel_.get())
        countryModel_.reset();
}
