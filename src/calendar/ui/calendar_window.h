#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "calendar/calendar_state.h"
#include "data/window_thread.h"
#include "platform/ui/window_procedure.h"

class QComboBox;
class QLabel;

namespace pordex {

// How the calendar ended.
struct CalendarChoice {
    bool chosen = false;  // the user chose `date` (the choose button, Enter, a double click)
    LONG date = 0;        // the date circled last
    // What the procedure returns: 1 after a choice, 0 after the leave button (Esc) or when the
    // program ends, the date circled last when the window was shut with its close box.
    LONG result = 0;
};
using CalendarDone = std::function<void(const CalendarChoice&)>;

// The date picker: a month grid on which the user circles a day with the mouse or the keys and
// chooses it. It has no file of its own; the caller writes the chosen date where it belongs.
class CalendarWindow : public ui::WindowProcedure {
    Q_OBJECT
  public:
    // The controls code and tests reach.
    static constexpr std::string_view kChoose = "?OKBUTTON";  // chooses the date circled
    static constexpr std::string_view kLeave = "?CANCEL";     // ends without a choice
    static constexpr std::string_view kFirstDay = "?FIRSTDAY";
    static constexpr std::string_view kDateLine = "?LASTDATE";  // the circled date, in words

    static ui::WindowDecl decl();

    // `title` replaces the designed title when it is not empty.
    CalendarWindow(ui::ThreadContext& thread, ui::WindowProcedure* caller, std::string title,
                   LONG startDate);

    // Valid from the window's opening on.
    const calendar::CalendarState& state() const { return *state_; }
    const CalendarChoice& choice() const { return choice_; }

    // The widgets the window builds beside its declared controls, by name, for tests.
    QComboBox* yearList() const { return dropYear_; }
    QComboBox* monthList() const { return dropMonth_; }
    QWidget* marker() const { return marker_; }
    QWidget* datesRegion() const { return region_; }
    // The day cell 1..42 (the first is "?FIRSTDAY", the last "?LASTDAY").
    QLabel* cell(int cell) const;

  protected:
    void init() override;
    void opened() override;
    void kill() override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildExtras();
    void bindKeys();
    // Shows the state: the grid, the circle, the date and the lists.
    void fill();
    void clickAt(QPoint regionPos);

    std::string title_;
    LONG start_;
    std::optional<calendar::CalendarState> state_;
    LONG LASTDATE = 0;  // what ?LASTDATE shows
    CalendarChoice choice_;
    bool closeBox_ = false;
    int firstCell_ = 0;  // control number of cell 1
    int inverted_ = 0;   // the cell now shown in the inverted colour; 0 for none
    QComboBox* dropYear_ = nullptr;
    QComboBox* dropMonth_ = nullptr;
    QWidget* marker_ = nullptr;
    QWidget* region_ = nullptr;
};

// The procedure's title parameter as the payment-order form passes it.
inline constexpr std::string_view kPickDateTitle = "Выбрать дату из календаря";

// Opens the calendar on `startDate` (0 or a number outside the range of dates: today), nested
// window-modal on `caller` and on its thread, or on its own when there is no caller. Returns at
// once; `done` gets the outcome when the window has closed (not when the caller itself is ending
// and takes the calendar with it). The window is returned for tests.
CalendarWindow* Calendar(ui::ThreadContext& thread, ui::WindowProcedure* caller,
                         std::string_view title, LONG startDate, CalendarDone done = {});

}  // namespace pordex
