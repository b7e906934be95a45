// The payers list over 10^4 and 10^5 payers: the list opened to its first page and a page
// scrolled (neither may grow with the file: the list reads a page at a time); and the payment
// order's "Запомнить плательщика" over 10^4 payers, which reads the whole file looking for the
// account, here the last payer's so that every record is read and nothing is added.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTableView>
#include <QTest>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include "data/file_layouts.h"
#include "data/globals.h"
#include "lists/ui/kbp_tab.h"
#include "must.h"
#include "orders/update_rew_logic.h"
#include "orders_ui/update_rew_fixture.h"
#include "platform/files/record_file.h"
#include "platform/ui/platform_setup.h"
#include "platform/ui/settings_store.h"
#include "support/temp_workdir.h"

namespace pordex {
namespace {

KbpRecord makePayer(int i) {
    char account[21];
    std::snprintf(account, sizeof account, "40702810%012d", i);
    // Numbers run out past 30000: the rest are 0, outside the unique key.
    return test::payer(static_cast<SHORT>(i < 30000 ? i + 1 : 0), account,
                       "ООО «Торговый дом Восток» – плательщик по договорам поставки");
}

// One payers' file in a working folder of its own.
struct Payers {
    test::TempWorkdir dir;
    int size;
    explicit Payers(int n) : size(n) {
        files::RecordFile file(kbpFile());
        pordex::bench::must(file.open());
        std::vector<KbpRecord> all;
        all.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) all.push_back(makePayer(i));
        pordex::bench::must(file.insertAll(all.data(), all.size()));
    }
};

Payers& payers(int n) {
    static std::map<int, std::unique_ptr<Payers>> made;
    static int argc = 1;
    static char name[] = "lists_bench";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv);
        ui::installPlatform();
    }
    auto& p = made[n];
    if (!p) p = std::make_unique<Payers>(n);
    std::filesystem::current_path(p->dir.path());
    ui::iniMgr().close();
    ui::iniMgr().init(p->dir.ini());
    resetGlobals();
    return *p;
}

// The window the list is called from.
struct Host : ui::WindowProcedure {
    explicit Host(WindowThread& t)
        : WindowProcedure(t, nullptr, {.procedure = "host", .title = "host", .w = 60, .h = 20}) {}
};

void settle() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void BM_OpenPayersList(benchmark::State& state) {
    payers(static_cast<int>(state.range(0)));
    WindowThread thread;
    auto* host = new Host(thread);
    host->run();
    for (auto _ : state) {
        lists::KbpTab* l = lists::KBP_TAB(*host);
        if (l->list()->model()->rowCount() == 0) state.SkipWithError("empty");
        state.PauseTiming();
        l->closeWith(ui::WindowProcedure::RequestCancelled);
        settle();
        state.ResumeTiming();
    }
    host->closeWith(ui::WindowProcedure::RequestCancelled);
    settle();
}

void BM_ScrollPayersPage(benchmark::State& state) {
    payers(static_cast<int>(state.range(0)));
    WindowThread thread;
    auto* host = new Host(thread);
    host->run();
    lists::KbpTab* l = lists::KBP_TAB(*host);
    QTableView* view = l->list()->view();
    for (auto _ : state) {
        QTest::keyClick(view, Qt::Key_PageDown);
        if (l->list()->model()->atEnd()) {
            state.PauseTiming();
            QTest::keyClick(view, Qt::Key_Home);
            state.ResumeTiming();
        }
    }
    state.counters["page_rows"] = static_cast<double>(l->list()->pageRows());
    host->closeWith(ui::WindowProcedure::RequestCancelled);
    settle();
}

// "Запомнить плательщика" for a payer not yet in a list of n: the account looked for, the next
// number proposed, the payer added (and taken out again outside the timing).
void BM_RememberPayer(benchmark::State& state) {
    const Payers& p = payers(static_cast<int>(state.range(0)));
    WindowThread thread;
    UpdateRewLogic form(thread, Request::Insert);
    form.open();
    const KbpRecord fresh = makePayer(p.size);
    for (auto _ : state) {
        thread.dct.REW.N_SC_A.assignFrom(fresh.N_SC_A);
        form.rememberPayer();
        state.PauseTiming();
        if (!form.MES_REW.equalsUtf8("Задание выполнено") ||
            thread.dct.KBP.NOMER != static_cast<SHORT>(p.size + 1) ||
            !thread.dct.Access.KBP.deleteRecord())
            state.SkipWithError("not done");
        state.ResumeTiming();
    }
    form.close();
    files::RecordFile file(kbpFile());
    if (!file.open() || file.count() != p.size) state.SkipWithError("a payer was left");
}

BENCHMARK(BM_OpenPayersList)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollPayersPage)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RememberPayer)->Arg(10'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pordex

BENCHMARK_MAIN();
