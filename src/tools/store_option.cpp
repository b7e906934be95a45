#include "tools/store_option.h"

#include <cstdio>

#include "platform/files/store_location.h"

namespace pordex::tools {

bool takeStoreOption(std::vector<std::string>& args, std::string_view tool) {
    std::string option;
    bool blank = false;
    for (std::size_t i = 0; i < args.size();) {
        if (args[i] != "--server") {
            ++i;
            continue;
        }
        if (i + 1 >= args.size()) {
            std::fprintf(stderr, "%.*s: --server: не указана строка подключения к серверу\n",
                         static_cast<int>(tool.size()), tool.data());
            return false;
        }
        option = args[i + 1];
        // An empty value would quietly fall back to the folder: say so instead.
        blank = option.find_first_not_of(" \t") == std::string::npos;
        args.erase(args.begin() + static_cast<std::ptrdiff_t>(i),
                   args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
    }
    if (blank) {
        std::fprintf(stderr, "%.*s: --server: строка подключения пуста\n",
                     static_cast<int>(tool.size()), tool.data());
        return false;
    }
    const files::Store store = files::chooseStore(option, {});
    if (store.onServer()) {
        if (const std::string problem = files::connectionStringProblem(store.server);
            !problem.empty()) {
            std::fprintf(stderr, "%.*s: сервер «%s»: %s\n", static_cast<int>(tool.size()),
                         tool.data(), store.server.c_str(), problem.c_str());
            return false;
        }
    }
    files::setDefaultStore(store);
    return true;
}

}  // namespace pordex::tools
