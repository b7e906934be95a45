#pragma once

// The journal window's steps the journal benches time, the same over either store: the window
// opened to its first page, a page scrolled, a search from the top. The caller has made the
// journal and set the working folder, the store and the settings.

#include <benchmark/benchmark.h>

#include <QTableView>
#include <QTest>

#include "bench_orders.h"
#include "data/globals.h"
#include "orders/journal_search.h"
#include "orders/ui/rew_tab.h"

namespace pordex::bench {

inline void closeJournal(RewTab* j) {
    j->closeWith(RewTab::RequestCancelled);
    flush();
}

// The journal opened to its first page, and closed untimed.
inline void timeOpening(benchmark::State& state) {
    for (auto _ : state) {
        RewTab* j = REW_TAB();
        if (j->list()->model()->rowCount() == 0) state.SkipWithError("empty");
        state.PauseTiming();
        closeJournal(j);
        state.ResumeTiming();
    }
}

// Page Down over the open journal `j`, back to the top (untimed) at its end.
inline void timeScrolling(benchmark::State& state, RewTab* j) {
    QTableView* view = j->list()->view();
    for (auto _ : state) {
        QTest::keyClick(view, Qt::Key_PageDown);
        ui::BrowseList* l = j->list();
        if (l->model()->atEnd() && l->currentRow() == l->model()->rowCount() - 1) {
            state.PauseTiming();
            QTest::keyClick(view, Qt::Key_Home);
            state.ResumeTiming();
        }
    }
}

// "Поиск" from the top of the open journal `j` with the recipient's fragment, which
// `expected` orders match; the search is cleared (untimed) after each.
inline void timeSearch(benchmark::State& state, RewTab* j, const char* fragment, int expected) {
    const int find = j->controlNumber(RewTab::kFind);
    for (auto _ : state) {
        state.PauseTiming();
        clearSearchTexts(globals());
        globals().NAME_POL = fragment;
        j->display();
        state.ResumeTiming();
        j->post(find);
        state.PauseTiming();
        if (j->list()->model()->rowCount() != expected) state.SkipWithError("wrong rows");
        clearSearchTexts(globals());
        j->display();
        j->post(find);
        QTest::keyClick(j->list()->view(), Qt::Key_Home);
        state.ResumeTiming();
    }
}

}  // namespace pordex::bench
