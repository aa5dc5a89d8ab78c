#include "AddressFormTestSupport.h"

#include "postcard/service/PCServiceSettings.h"

#include "support/SettingsFile.h"
#include "support/TestHome.h"

#include "uikit/Label.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using postcard_test::Form;

class AddressForm : public postcard_test::AddressFormTest {};

TEST_F(AddressForm, MissingValuesAreListedForTheButtonsOnlyAndAFullAddressGoesOnUnverified)
{
    struct Case {
        const char* what;
        bool fullForm;
        std::vector<std::pair<int, std::string>> values;
        std::string message;  // "" for none
        bool leftAligned;
    };
    const Case cases[] = {
        {"short form, postal code missing",
         false,
         {{Form::kName, "Ann"}, {Form::kStreet, "1 Main St"}},
         "Must include a postal code.",
         false},
        {"short form, all three missing",
         false,
         {},
         "- Must include a name.\n- Must include a street.\n- Must include a postal code.",
         true},
        {"full form, United States without a state",
         true,
         {{Form::kName, "Ann"},
          {Form::kStreet, "1 Main St"},
          {Form::kCity, "Springfield"},
          {Form::kPostalCode, "62701"},
          {Form::kCountry, "United States"}},
         "Must include a state",
         false},
        {"full form, Canada needs no state",
         true,
         {{Form::kName, "Ann"},
          {Form::kStreet, "1 Main St"},
          {Form::kCity, "Ottawa"},
          {Form::kPostalCode, "K1A"},
          {Form::kCountry, "Canada"}},
         "",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        recorder->finishes.clear();
        showForm(1);
        if (c.fullForm)
            toFullForm();
        for (const auto& [field, text] : c.values)
            enter(field, text);

        form->_doneKeyboardButtonTouched();  // silent
        EXPECT_EQ(ui::AlertView::visibleAlert(), nullptr);
        form->_actionButtonTouched();
        EXPECT_EQ(alertMessage(), c.message);
        if (!c.message.empty()) {
            ASSERT_TRUE(ui::AlertView::visibleAlert()->messageLabel());
            EXPECT_EQ(ui::AlertView::visibleAlert()->title(), "Correction(s) Needed");
            EXPECT_EQ(ui::AlertView::visibleAlert()->messageLabel()->textAlignment(),
                      c.leftAligned ? ui::TextAlignment::Left : ui::TextAlignment::Center);
            EXPECT_TRUE(recorder->finishes.empty());
        } else {
            ASSERT_EQ(recorder->finishes.size(), 2u);  // Done, then the button
            EXPECT_FALSE(recorder->finishes[1].verified);
            EXPECT_EQ((*recorder->finishes[1].address)["country"].string(), "Canada");
            EXPECT_EQ((*recorder->finishes[1].address)["state"].string(), "");
        }
        ui::AlertView::dismissAllWithoutCallbacks();
    }
    EXPECT_TRUE(service->requestsTo("/verify_address").empty());
}

TEST_F(AddressForm, TheReturnKeyOnTheLastRowSubmitsSilently)
{
    enter(Form::kName, "Ann");
    PCTextField* postal = form->textFieldForField(Form::kPostalCode);
    ASSERT_TRUE(postal);
    form->textFieldShouldReturn(*postal);
    EXPECT_EQ(ui::AlertView::visibleAlert(), nullptr);
    EXPECT_TRUE(recorder->finishes.empty());

    // With every value it submits: the address goes to the service.
    enter(Form::kStreet, "1 Main St");
    enter(Form::kPostalCode, "62701");
    form->textFieldShouldReturn(*form->textFieldForField(Form::kPostalCode));
    ASSERT_TRUE(waitFor([&] { return !recorder->finishes.empty(); })) << service->log();
    EXPECT_TRUE(recorder->finishes[0].verified);
    EXPECT_EQ(service->requestsTo("/verify_address").size(), 1u);
}

TEST_F(AddressForm, AVerifiedAddressIsTheFormsNameAndTheRepliesAddressAndOnlyStreetAndPostalCodeAreSent)
{
    enter(Form::kName, "Ann Lee");
    enter(Form::kStreet, "1 main st");
    enter(Form::kPostalCode, "62701");
    form->_actionButtonTouched();
    ASSERT_TRUE(waitFor([&] { return !recorder->finishes.empty(); })) << service->log();
    EXPECT_TRUE(recorder->finishes[0].verified);
    EXPECT_EQ(*recorder->finishes[0].address,
              fnd::Value::dictionary({{"name", fnd::Value("Ann Lee")},
                                      {"street1", fnd::Value("1 MAIN ST")},
                                      {"city", fnd::Value("SPRINGFIELD")},
                                      {"state", fnd::Value("IL")},
                                      {"postalcode", fnd::Value("62701-1234")},
                                      {"country", fnd::Value("United States")}}));

    auto requests = service->requestsTo("/verify_address");
    ASSERT_EQ(requests.size(), 1u);
    const std::set<std::string> common = {"appversion", "type",   "uid",        "app",
                                          "output",     "appkey", "product_id", "verification"};
    std::set<std::string> own;
    for (const auto& [name, value] : requests[0].fields()) {
        if (!common.count(name))
            own.insert(name);
    }
    EXPECT_EQ(own, (std::set<std::string>{"street1", "postalcode"}));
    EXPECT_EQ(requests[0].fields().at("street1"), "1 main st");
    EXPECT_EQ(requests[0].fields().at("postalcode"), "62701");
}

// The service's reply may leave parts out or give them as something other
// than text: the form's own values stand in, so the address has no hole.
TEST_F(AddressForm, AVerifiedReplyWithGapsKeepsTheFormsValues)
{
    form->preloadParametersWithAddress(fnd::Value::dictionary({{"firstname", fnd::Value("Ann")},
                                                               {"lastname", fnd::Value("Lee")},
                                                               {"street1", fnd::Value("9 Gap Rd")},
                                                               {"city", fnd::Value("Gapton")},
                                                               {"state", fnd::Value("OR")},
                                                               {"postalcode", fnd::Value("99999")}}));
    settle();
    form->_actionButtonTouched();
    ASSERT_TRUE(waitFor([&] { return !recorder->finishes.empty(); })) << service->log();
    const fnd::Value& address = *recorder->finishes[0].address;
    EXPECT_TRUE(recorder->finishes[0].verified);
    EXPECT_EQ(address["name"].string(), "Ann Lee");
    EXPECT_EQ(address["street1"].string(), "9 GAP RD");
    EXPECT_EQ(address["city"].string(), "Gapton");
    EXPECT_EQ(address["state"].string(), "OR");
    EXPECT_EQ(address["postalcode"].string(), "99999-0001");
    EXPECT_TRUE(address["country"].isString());
}

TEST_F(AddressForm, NotFoundOpensTheFullFormWithItsNoteAndTheUnitedStates)
{
    enter(Form::kName, "Ann");
    enter(Form::kStreet, "5 Nowhere Ln");
    enter(Form::kPostalCode, "00000");
    form->_actionButtonTouched();
    ASSERT_TRUE(waitForFinishOrState1()) << service->log();
    EXPECT_FALSE(form->view()->isUserInteractionEnabled()) << "no touch while the note slides in";
    settle();
    EXPECT_TRUE(form->view()->isUserInteractionEnabled());
    EXPECT_EQ(form->state(), 1);
    EXPECT_TRUE(recorder->finishes.empty());
    EXPECT_EQ(form->parameters()[Form::kCountry], "United States");
    EXPECT_EQ(form->parameters()[Form::kStreet], "5 Nowhere Ln");
    EXPECT_EQ(form->tableView()->numberOfRowsInSection(0), 6);
    auto* note = dynamic_cast<ui::Label*>(driver.findByTitle(
        "We just need you to fill out a few more pieces of information and then you can print away!"));
    ASSERT_NE(note, nullptr);
    // Read whole, on two lines, not cut short on one.
    EXPECT_GT(note->textRectForBounds(note->bounds(), 0).height(), 1.5f * note->font().lineHeight());
    EXPECT_EQ(ui::AlertView::visibleAlert(), nullptr);
}

// A failed request (a broken reply, an error page, a reset, silence) opens
// the full form without a word, the typed values kept; the full form then
// goes on, and the next form's address is verified again.
TEST_F(AddressForm, BadRepliesOpenTheFullFormSilentlyAndTheNextTryGoesOn)
{
    // Silence ends in the request's time-out, kept short here.
    testing_support::writeSettingsFile(service->settingsText() + std::string(kPostcardRequestTimeoutSetting) +
                                       " = 1\n");
    const std::vector<std::pair<const char*, testing_support::PostcardFakeService::Reply>> replies = {
        {"malformed JSON", postcard_test::scriptedReply("{\"result\": \"ok\", ")},
        {"500 with HTML", postcard_test::scriptedReply("<html>Internal Server Error</html>", "", 500, "text/html")},
        {"a reset", postcard_test::scriptedReply("", "reset")},
        {"silence", postcard_test::scriptedReply("", "hold")},
    };
    for (const auto& [what, reply] : replies) {
        SCOPED_TRACE(what);
        recorder->finishes.clear();
        showForm(1);
        service->enqueue("/verify_address", reply);
        enter(Form::kName, "Ann");
        enter(Form::kStreet, "1 Main St");
        enter(Form::kPostalCode, "62701");
        form->_actionButtonTouched();
        ASSERT_TRUE(waitForFinishOrState1InRealTime()) << service->log();
        EXPECT_EQ(form->state(), 1);
        EXPECT_TRUE(recorder->finishes.empty());
        EXPECT_EQ(ui::AlertView::visibleAlert(), nullptr);
        EXPECT_EQ(form->parameters()[Form::kStreet], "1 Main St");
        EXPECT_EQ(form->parameters()[Form::kPostalCode], "62701");
        EXPECT_EQ(driver.findByTitle(
                      "We just need you to fill out a few more pieces of information and then you can print away!"),
                  nullptr);

        settle();
        enter(Form::kCity, "Springfield");
        enter(Form::kState, "IL");
        enter(Form::kCountry, "United States");
        form->_actionButtonTouched();
        ASSERT_EQ(recorder->finishes.size(), 1u);
        EXPECT_FALSE(recorder->finishes[0].verified);
        EXPECT_EQ((*recorder->finishes[0].address)["street1"].string(), "1 Main St");
        // A reply the client gave up on before its request arrived is not
        // left for the next request.
        service->dropScripted("/verify_address");
    }

    recorder->finishes.clear();
    showForm(1);
    enter(Form::kName, "Ann");
    enter(Form::kStreet, "1 Main St");
    enter(Form::kPostalCode, "62701");
    form->_actionButtonTouched();
    ASSERT_TRUE(waitFor([&] { return !recorder->finishes.empty(); })) << service->log();
    EXPECT_TRUE(recorder->finishes[0].verified);
}

TEST_F(AddressForm, PreviousAndNextFollowTheFormsRows)
{
    PCTextField* postal = form->textFieldForField(Form::kPostalCode);
    ASSERT_TRUE(postal && postal->becomeFirstResponder());
    EXPECT_TRUE(form->keyboardControl().isEnabledForSegmentAtIndex(0));
    EXPECT_FALSE(form->keyboardControl().isEnabledForSegmentAtIndex(1));
    form->keyboardControl().setSelectedSegmentIndex(0);
    form->_navigationControlTouched();
    EXPECT_TRUE(form->textFieldForField(Form::kStreet)->isFirstResponder());
    form->textFieldForField(Form::kStreet)->resignFirstResponder();

    toFullForm();
    settle();
    PCTextField* country = form->textFieldForField(Form::kCountry);
    ASSERT_TRUE(country && country->becomeFirstResponder());
    EXPECT_FALSE(form->keyboardControl().isEnabledForSegmentAtIndex(1));
    form->keyboardControl().setSelectedSegmentIndex(0);
    form->_navigationControlTouched();
    EXPECT_TRUE(form->textFieldForField(Form::kPostalCode)->isFirstResponder());
    form->textFieldForField(Form::kPostalCode)->resignFirstResponder();
}

TEST_F(AddressForm, ACountryMatchesWhateverItsLetterCaseAndShowsItsTiming)
{
    form->preloadParametersWithAddress(fnd::Value::dictionary({{"country", fnd::Value("japan")}}));
    EXPECT_EQ(form->pickerView().selectedRowInComponent(0), 2);
    toFullForm();
    ASSERT_TRUE(form->warningLabel());
    EXPECT_EQ(form->warningLabel()->text(), "7-12 days");
    form->preloadParametersWithAddress(fnd::Value::dictionary({{"country", fnd::Value("united states")}}));
    EXPECT_EQ(form->pickerView().selectedRowInComponent(0), 0);
    EXPECT_EQ(form->warningLabel()->text(), "2-5 days");
}

TEST_F(AddressForm, AnAddressFromTheBookArrivesOnOneLineAndAnotherPropertyKeepsThePickerOpen)
{
    auto picker = std::make_shared<svc::PeoplePickerNavigationController>(testing_support::makeTempFolder("c"));
    svc::Person person;
    person.firstName = "Ann";
    person.addresses.push_back({0, "home", {{"ZIP", "62701"}, {"City", "Springfield"}}});
    person.addresses.push_back(
        {1, "work", {{"Street", "1 Main St\r\nApt 2\nRear"}, {"ZIP", "K1A"}, {"Country", "canada"}}});
    person.phones.push_back({0, "cell", "555 0100"});

    EXPECT_TRUE(form->peoplePickerShouldContinueAfterSelectingPerson(*picker, person));
    EXPECT_FALSE(form->peoplePickerShouldContinueAfterSelectingPerson(*picker, person, svc::PersonProperty::Phone, 0));
    EXPECT_EQ(form->parameters()[Form::kName], "");

    EXPECT_FALSE(
        form->peoplePickerShouldContinueAfterSelectingPerson(*picker, person, svc::PersonProperty::Address, 1));
    EXPECT_EQ(form->parameters()[Form::kName], "Ann");
    EXPECT_EQ(form->parameters()[Form::kStreet], "1 Main St Apt 2 Rear");
    EXPECT_EQ(form->parameters()[Form::kPostalCode], "K1A");
    EXPECT_EQ(form->parameters()[Form::kCountry], "canada");
    EXPECT_EQ(form->parameters()[Form::kCity], "");
    EXPECT_EQ(form->pickerView().selectedRowInComponent(0), 1);
    settle();
    EXPECT_EQ(form->textFieldForField(Form::kStreet)->text(), "1 Main St Apt 2 Rear");
}

TEST_F(AddressForm, CancelTellsTheDelegateWithNoAddress)
{
    ASSERT_TRUE(driver.tapTitle("Cancel"));
    ASSERT_EQ(recorder->finishes.size(), 1u);
    EXPECT_FALSE(recorder->finishes[0].address);
    EXPECT_FALSE(recorder->finishes[0].verified);
}

// Save stays within reach above the overlay (the form's bar is in front of
// it). Tapped again while the address is verified, or while the owner saves
// it behind the overlay, it sends nothing and hands nothing on.
TEST_F(AddressForm, SaveGoesOnceWhileTheAddressIsVerifiedOrSaved)
{
    for (const bool verifying : {true, false}) {
        SCOPED_TRACE(verifying ? "while verified" : "while saved");
        recorder->finishes.clear();
        showForm(1);
        const size_t verificationsBefore = service->requestsTo("/verify_address").size();
        if (verifying)
            service->enqueue("/verify_address",
                             postcard_test::scriptedReply(R"({"result": "ok", "reference": "VERIFIED",
                                 "street1": "1 MAIN ST", "city": "SPRINGFIELD", "state": "IL",
                                 "postalcode": "62701-1234", "country": "United States"})",
                                                          "hold"));
        enter(Form::kName, "Ann Lee");
        enter(Form::kStreet, "1 main st");
        enter(Form::kPostalCode, "62701");
        ASSERT_TRUE(driver.tapTitle("Save"));
        if (!verifying) {
            ASSERT_TRUE(waitFor([&] { return !recorder->finishes.empty(); })) << service->log();
            ASSERT_NE(form->loadingView(), nullptr) << "up until the owner has saved";
        }
        driver.advance(1);  // a second tap, not a double tap
        ASSERT_TRUE(driver.tapTitle("Save"));
        if (verifying)
            service->releaseOne();
        ASSERT_TRUE(waitFor([&] { return !recorder->finishes.empty(); })) << service->log();
        ASSERT_TRUE(waitForTransfersToEnd());
        EXPECT_EQ(recorder->finishes.size(), 1u);
        EXPECT_EQ(service->requestsTo("/verify_address").size(), verificationsBefore + 1);
    }
}

}  // namespace
