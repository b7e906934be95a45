#include "data/list_lines.h"

namespace pordex {

Result<void> readListLines(std::string_view text, LeadingBlanks leading,
                           const std::function<Result<void>(const ListLine&)>& take) {
    std::size_t number = 0;
    while (!text.empty()) {
        ++number;
        const std::size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
        if (leading == LeadingBlanks::Drop)
            while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
                line.remove_prefix(1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        if (Result<void> taken = take(ListLine{line, number}); !taken.ok()) return taken;
    }
    return {};
}

}  // namespace pordex
