#pragma once

#include <string_view>
#include <vector>

#include "data/window_thread.h"
#include "platform/ui/window_procedure.h"

namespace pordex::app {

// The sign-on window `start`: asks for a user code and a password, which nothing checks, and
// starts the main menu. Three states: asking ("Готово???" shown), ready ("Запуск системы"
// shown) and hidden (after the start; the window and its thread live on to the program's end).
class SignOn : public ui::WindowProcedure {
    Q_OBJECT
  public:
    // The controls code and tests reach.
    static constexpr std::string_view kMessage = "?MESSAGE";
    static constexpr std::string_view kCode = "?KOD";
    static constexpr std::string_view kPassword = "?PAROL";
    static constexpr std::string_view kReady = "?BUTTON6";  // "Готово???"
    static constexpr std::string_view kStart = "?BUTTON7";  // "Запуск системы", after it

    SignOn(WindowThread& thread, ui::WindowProcedure* caller);

    static ui::WindowDecl declaration();

  protected:
    void init() override;

  private:
    static const std::vector<ui::ControlDecl>& declaredControls();
    void ready();
    void start();
};

}  // namespace pordex::app
