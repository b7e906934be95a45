#include "platform/ui/accessible_names.h"

#include <cstdlib>

namespace pordex::ui {
namespace {

// Prompts sit a unit or two above or below the entry they name; rows lie ten or more apart.
constexpr int kSameRow = 3;

bool onSameRow(const ControlDecl& a, const ControlDecl& b) {
    return std::abs(a.y - b.y) <= kSameRow;
}

bool takesInput(ControlKind k) {
    switch (k) {
        case ControlKind::Entry:
        case ControlKind::Spin:
        case ControlKind::TextBox:
        case ControlKind::Button:
        case ControlKind::Check:
        case ControlKind::List:
            return true;
        default:
            return false;
    }
}

std::string trimmed(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == ':')) s.remove_suffix(1);
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    return std::string(s);
}

std::string withoutAccelerator(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '&' && i + 1 < s.size()) ++i;
        out += s[i];
    }
    return trimmed(out);
}

// The prompt before control `c` on its row: the nearest one to its left, unless another
// control stands between them (then the prompt names that one).
std::string promptBefore(std::span<const ControlDecl> controls, const ControlDecl& c) {
    const ControlDecl* best = nullptr;
    for (const ControlDecl& p : controls)
        if (p.kind == ControlKind::Prompt && p.x < c.x && onSameRow(p, c) &&
            (!best || p.x > best->x))
            best = &p;
    if (!best) return {};
    for (const ControlDecl& o : controls)
        if (&o != &c && takesInput(o.kind) && !o.hidden && onSameRow(o, c) && o.x > best->x &&
            o.x < c.x)
            return {};
    return trimmed(best->text);
}

}  // namespace

bool mustBeNamed(const ControlDecl& d) {
    return takesInput(d.kind) && !d.hidden;
}

std::string spokenName(std::span<const ControlDecl> controls, std::size_t index) {
    const ControlDecl& d = controls[index];
    if (!d.spoken.empty()) return std::string(d.spoken);
    switch (d.kind) {
        case ControlKind::Button:
            if (!d.text.empty()) return withoutAccelerator(d.text);
            {
                std::string tip;
                for (std::string_view line : d.tooltip)
                    tip += (tip.empty() ? "" : " ") + trimmed(line);
                return tip;
            }
        case ControlKind::Check:
        case ControlKind::Group:
        case ControlKind::Tab:
            return withoutAccelerator(d.text);
        case ControlKind::Entry:
        case ControlKind::Spin:
        case ControlKind::TextBox:
        case ControlKind::List:
        case ControlKind::Image:
            return promptBefore(controls, d);
        default:
            return {};
    }
}

}  // namespace pordex::ui
