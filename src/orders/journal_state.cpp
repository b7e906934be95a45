#include "orders/journal_state.h"

#include "data/file_list.h"
#include "platform/runtime/date.h"

namespace pordex {

files::Order journalOrder() {
    return files::Order::byKey(REW_KEY_4);
}

namespace journal {

void opened(FormFlags& g) {
    g.PRI_DEL = 0;
}

LONG reset(FormFlags& g) {
    g.PRI_DEL = 0;
    return today();
}

void beforeInsert(HandOver& handOver) {
    handOver.K_POL = 0;
}

void beforeDelete(FormFlags& g) {
    g.PRI_DEL = 1;
}

}  // namespace journal
}  // namespace pordex
