#pragma once

#include "uikit/ScrollView.h"
#include "uikit/View.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {

class PickerView;

class PickerViewDataSource {
public:
    virtual ~PickerViewDataSource() = default;
    virtual int numberOfComponentsInPickerView(PickerView& picker) = 0;
    virtual int pickerViewNumberOfRowsInComponent(PickerView& picker, int component) = 0;
};

class PickerViewDelegate {
public:
    virtual ~PickerViewDelegate() = default;
    virtual std::string pickerViewTitleForRow(PickerView& /*picker*/, int row, int /*component*/)
    {
        return "?" + std::to_string(row);
    }
    // 0: the components share the width.
    virtual Float pickerViewWidthForComponent(PickerView& /*picker*/, int /*component*/) { return 0; }
    virtual Float pickerViewRowHeightForComponent(PickerView& /*picker*/, int /*component*/) { return 44; }
    // The user turned a wheel to a row (not sent for selectRow).
    virtual void pickerViewDidSelectRow(PickerView& /*picker*/, int /*row*/, int /*component*/) {}
};

// Turning wheels of rows, one per component, each resting with one row in the
// middle band: the selected row. Rows come from the data source, titles from
// the delegate; a wheel draws only the rows in sight.
class PickerView : public View {
public:
    explicit PickerView(const Rect& frame = Rect(0, 0, 320, 216));
    ~PickerView() override;

    void setDataSource(std::weak_ptr<PickerViewDataSource> d);
    void setDelegate(std::weak_ptr<PickerViewDelegate> d);
    std::shared_ptr<PickerViewDataSource> dataSource() const { return dataSource_.lock(); }
    std::shared_ptr<PickerViewDelegate> delegate() const { return delegate_.lock(); }

    int numberOfComponents();
    int numberOfRowsInComponent(int component);
    void reloadAllComponents();
    void reloadComponent(int component);
    // Turns the wheel to the row without telling the delegate.
    void selectRow(int row, int component, bool animated);
    // -1 when the component has no rows.
    int selectedRowInComponent(int component);
    bool showsSelectionIndicator() const { return showsSelectionIndicator_; }
    void setShowsSelectionIndicator(bool on);
    // The wheel of a component (for tests and drawing), or null.
    ScrollView* wheelForComponent(int component);

    void layoutSubviews() override;

private:
    friend class PickerWheel;
    void build();
    void wheelSettled(int component, bool byUser);

    std::weak_ptr<PickerViewDataSource> dataSource_;
    std::weak_ptr<PickerViewDelegate> delegate_;
    std::vector<std::shared_ptr<ScrollView>> wheels_;
    std::vector<int> rows_, selected_;
    std::vector<Float> rowHeights_;
    ViewRef indicator_;
    bool showsSelectionIndicator_ = false;
    bool needsBuild_ = true;
};

}  // namespace ui
