#pragma once

#include "PostcardScreenTestSupport.h"
#include "PostcardSessionTestSupport.h"

#include "postcard/screens/PCAddressViewController.h"

#include "support/RealTimeWait.h"

#include "uikit/AlertView.h"
#include "uikit/Device.h"
#include "uikit/HeadlessDriver.h"
#include "uikit/Keyboard.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace postcard_test {

using Form = PCAddressViewController;

// What the form handed on.
class RecordingAddressDelegate : public PCAddressViewControllerDelegate {
public:
    struct Finish {
        std::optional<fnd::Value> address;
        bool verified = false;
    };
    void addressViewControllerDidFinishWithNewAddress(PCAddressViewController& /*controller*/,
                                                      const std::optional<fnd::Value>& address, bool verified) override
    {
        finishes.push_back({address, verified});
    }
    std::vector<Finish> finishes;
};

// A new-recipient form (type 1) on screen, over the fake service with its
// three countries read. On the phone, where every field is typed into (on
// the pad the country comes from a popover instead).
class AddressFormTest : public PostcardSessionTest, protected ScreenDriving {
protected:
    void SetUp() override
    {
        PostcardSessionTest::SetUp();
        ui::Device::currentDevice().setUserInterfaceIdiomForTesting(ui::UserInterfaceIdiom::Phone);
        ui::AlertView::dismissAllWithoutCallbacks();
        ASSERT_TRUE(waitFor([&] { return session->countries().count() == 3; })) << session->countries().description();
        showForm(1);
    }
    void TearDown() override
    {
        ui::AlertView::dismissAllWithoutCallbacks();
        ui::Keyboard::shared().reset();
        ui::Device::currentDevice().setUserInterfaceIdiomForTesting(ui::UserInterfaceIdiom::Pad);
        PostcardSessionTest::TearDown();
    }

    // A new form of `type` as the window's screen, telling `recorder`.
    void showForm(int type)
    {
        form = Form::initWithType(type);
        form->setDelegate(recorder);
        driver.setRootViewController(form);
        settle();
    }
    // Types `text` into the field of a form index, as the user does.
    void enter(int field, const std::string& text)
    {
        settle();
        PCTextField* textField = form->textFieldForField(field);
        ASSERT_TRUE(textField) << "no field " << field;
        typeInto(*textField, text);
    }
    void toFullForm()
    {
        form->_internationalButtonTouched();
        settle();
    }
    bool finishedOrFullForm() const
    {
        return !recorder->finishes.empty() || (form->state() == 1 && !form->addressModel());
    }
    bool waitForFinishOrState1()
    {
        return waitFor([&] { return finishedOrFullForm(); });
    }
    // Also moves the driver's clock, on which the request's time-out runs.
    bool waitForFinishOrState1InRealTime()
    {
        return testing_support::waitInRealTime(
            driver, [&] { return finishedOrFullForm(); }, 60);
    }

    std::shared_ptr<Form> form;
    std::shared_ptr<RecordingAddressDelegate> recorder = std::make_shared<RecordingAddressDelegate>();
};

}  // namespace postcard_test
