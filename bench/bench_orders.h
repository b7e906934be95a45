#pragma once

// Orders of the benchmarks' journals, and the application their windows run in: varied payers,
// banks, recipients and purposes, dated at random over ten years, so that a journal's key visits
// the file in random order.

#include <cstdio>
#include <iterator>
#include <random>
#include <string>

#include <QApplication>

#include "data/records.h"
#include "platform/ui/platform_setup.h"
#include "support/sample_orders.h"

namespace pordex::bench {

constexpr int kDays = 3650;  // ten years

inline const char* const kPayers[] = {"ООО «Ромашка»",
                                      "АО «Северный завод»",
                                      "ИП Сидоров А.В.",
                                      "ООО \"Техснаб-М\"",
                                      "ЗАО «Лесопромышленная компания»",
                                      "ООО «Торговый дом Восток»",
                                      "МУП «Водоканал»"};
inline const char* const kBanks[] = {"ПАО СБЕРБАНК г. МОСКВА", "АО «АЛЬФА-БАНК» г. МОСКВА",
                                     "Банк ВТБ (ПАО) г. Санкт-Петербург", "ПАО «Промсвязьбанк»",
                                     "АО «Райффайзенбанк» г. Москва"};
inline const char* const kRecipients[] = {"АО «Поставщик оборудования и материалов»",
                                          "УФК по г. Москве (ИФНС России № 7)",
                                          "ООО «Энергосбыт»",
                                          "ООО «Транспортная компания Магистраль»",
                                          "ПАО «Ростелеком»",
                                          "ООО «Канцтовары оптом»"};
inline const char* const kPurposes[] = {
    "Оплата по счету № %d от %02d.%02d.2024 за поставку товаров, в т.ч. НДС 20%%",
    "Налог на доходы физических лиц за %02d.%d, расчет № %d, НДС не облагается",
    "Оплата услуг связи по договору № %d-%d за %02d месяц, в т.ч. НДС 20%%",
    "Арендная плата по договору %d от %02d.%02d.2023, НДС не облагается"};

inline RewRecord makeOrder(std::mt19937& rng, int i) {
    char buf[256];
    const LONG mfoB = 44525000 + static_cast<LONG>(rng() % 1000);
    std::snprintf(buf, sizeof buf, "407028109%011u",
                  static_cast<unsigned>(rng() % 100'000'000'000u));
    const std::string accountB = buf;
    const double summa = static_cast<double>(rng() % 1'000'000'000) / 100.0;
    RewRecord r = test::sampleOrder(i, 80000 + static_cast<LONG>(rng() % kDays));
    r.MFO_B = mfoB;
    r.N_SC_B = accountB;
    r.SUMMA = summa;
    std::snprintf(buf, sizeof buf, kPurposes[rng() % 4], static_cast<int>(rng() % 9999),
                  static_cast<int>(1 + rng() % 28), static_cast<int>(1 + rng() % 12));
    r.NAME = buf;
    r.N_PLA = kPayers[rng() % std::size(kPayers)];
    r.N_POL = kRecipients[rng() % std::size(kRecipients)];
    r.N_BANK = kBanks[rng() % std::size(kBanks)];
    r.BANK_PLA = kBanks[rng() % std::size(kBanks)];
    return r;
}

// The windows' benchmarks run offscreen in one application made on first use.
inline void ensureApp(const char* program) {
    static QApplication* app = [program] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static std::string name = program;
        static char* argv[] = {name.data(), nullptr};
        auto* a = new QApplication(argc, argv);
        ui::installPlatform();
        return a;
    }();
    (void)app;
}

// Lets the windows closed by a benchmark go before the next one measures.
inline void flush() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

}  // namespace pordex::bench
