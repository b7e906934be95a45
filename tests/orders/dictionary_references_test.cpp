#include "orders/dictionary_references.h"
#include "platform/runtime/date.h"

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <vector>

#include "data/dictionary.h"
#include "data/file_layouts.h"
#include "orders/check_order.h"
#include "orders/update_rew_controls.h"
#include "platform/files/error_manager.h"
#include "platform/files/record_file.h"
#include "platform/files/record_group.h"
#include "support/temp_workdir.h"

namespace pordex {
namespace {

// Keeps the file layer's messages instead of showing them.
class Messages : public files::ErrorPresenter {
  public:
    void present(const files::ErrorReport& r) override {
        std::lock_guard lock(mutex_);
        titles.push_back(r.title);
    }
    std::vector<std::string> titles;

  private:
    std::mutex mutex_;
};

template <class R>
void store(const std::vector<R>& records) {
    files::RecordFile f(fileOf<R>());
    ASSERT_TRUE(f.open());
    ASSERT_TRUE(f.insertAll(records.data(), records.size()));
}

McoRecord mco(LONG mfo, std::string_view ks) {
    McoRecord r;
    r.MFO = mfo;
    r.KS = ks;
    return r;
}
BikRecord bik(LONG mfo9, std::string_view name) {
    BikRecord r;
    r.MFORKC = 0;
    r.MFO9 = mfo9;
    r.NAME = name;
    return r;
}
KszRecord ksz(LONG mfo, std::string_view ks, std::string_view ksNew) {
    KszRecord r;
    r.MFO = mfo;
    r.KS = ks;
    r.MFO_N = 0;
    r.KS_N = ksNew;
    return r;
}

class DictionaryReferencesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resetGlobals();
        previous_ = files::globalErrors().setPresenter(messages_);
    }
    void TearDown() override { files::globalErrors().setPresenter(previous_); }

    void storeReferences() {
        store(std::vector{mco(41234567, "30101810400000000567"),
                          mco(44525225, "30101810400000000225"),
                          mco(41234001, ""),  // a settlement centre
                          mco(0, "30101810000000000000")});
        store(std::vector{bik(41234567, "ПАО \"БАНК ПЛАТЕЛЬЩИКА\""),
                          bik(44525225, "ПАО СБЕРБАНК г.Москва")});
        store(std::vector{ksz(44525225, "40702810400000000001", "40702810400000000002")});
        store(std::vector{Bl2Record{40702}, Bl2Record{40101}});
    }

    void fillOrder(RewRecord& rew) {
        rew.MFO_A = 41234567;
        rew.N_SC_A = "40702810900000000012";
        rew.MFO_B = 44525225;
        rew.N_SC_B = "40702810700000000077";
        rew.INN_POL = "7727406020";
        rew.N_POL = "ООО Получатель";
        rew.SORT = 5;
        rew.NDS = "20";
        rew.SUMMA = 100.00;
        rew.NAME = "Услуги";
        rew.D_DOK = DATE(12, 1, 2026);
    }

    test::TempWorkdir dir_;
    std::shared_ptr<Messages> messages_ = std::make_shared<Messages>();
    std::shared_ptr<files::ErrorPresenter> previous_;
};

TEST_F(DictionaryReferencesTest, ChecksAnOrderOverTheThreadsFiles) {
    storeReferences();
    Dictionary dct;
    fillOrder(dct.REW);
    {
        DictionaryReferences refs(dct);
        EXPECT_EQ(dct.Relate.MCO.openCount(), 1);
        const CheckResult r = CheckOrder(dct.REW, refs, CheckMode::Confirm);
        EXPECT_TRUE(r.passed) << r.message << " " << r.focus;
    }
    EXPECT_EQ(dct.REW.BANK_PLA.utf8(), "ПАО \"БАНК ПЛАТЕЛЬЩИКА\"");
    EXPECT_EQ(dct.REW.K_SC_A.utf8(), "30101810400000000567");
    EXPECT_EQ(dct.REW.N_BANK.utf8(), "ПАО СБЕРБАНК г.Москва");
    EXPECT_EQ(dct.REW.K_SC_B.utf8(), "30101810400000000225");
    EXPECT_EQ(dct.REW.NAME.utf8(), "Услуги в т.ч. НДС 20%=16.67");
    // The lookups went through the thread's buffers.
    EXPECT_EQ(LONG{dct.BIK.MFO9}, 44525225);
    EXPECT_EQ(LONG{dct.BL2.BS2}, 40702);
    // The opens are counted: the files are released with the lookups.
    EXPECT_EQ(dct.Relate.MCO.openCount(), 0);
    EXPECT_EQ(dct.Relate.BL2.openCount(), 0);
    EXPECT_TRUE(messages_->titles.empty());
}

TEST_F(DictionaryReferencesTest, KeyedLookupsFindWhatTheKeysHold) {
    storeReferences();
    Dictionary dct;
    DictionaryReferences refs(dct);

    McoRecord m;
    EXPECT_TRUE(refs.fetchMco(41234001, m));
    EXPECT_TRUE(m.KS.blank());
    EXPECT_FALSE(refs.fetchMco(0, m)) << "a zero BIK is outside the key, though a record holds it";
    EXPECT_FALSE(refs.fetchMco(41234568, m));

    BikRecord b;
    EXPECT_FALSE(refs.fetchBik(41234001, b));
    KszRecord k;
    EXPECT_TRUE(refs.fetchKsz(Str<25>("40702810400000000001"), k));
    EXPECT_EQ(k.KS_N.utf8(), "40702810400000000002");
    EXPECT_FALSE(refs.fetchKsz(Str<25>("4070281040000000000"), k));
    EXPECT_FALSE(refs.fetchKsz(Str<25>(""), k));
    Bl2Record l;
    EXPECT_TRUE(refs.fetchBl2(40101, l));
    EXPECT_FALSE(refs.fetchBl2(40817, l));
    EXPECT_TRUE(messages_->titles.empty());

    // Through the chain: the closed account and the settlement centre.
    fillOrder(dct.REW);
    dct.REW.N_SC_B = "40702810400000000001";
    EXPECT_EQ(CheckOrder(dct.REW, refs, CheckMode::Save).message, "Этот л.с. в этом банке закрыт?");
    dct.REW.MFO_B = 41234001;
    dct.REW.N_SC_B = "40101810800000010001";
    dct.REW.N_BANK.clear();
    EXPECT_TRUE(CheckOrder(dct.REW, refs, CheckMode::Save).passed);
    EXPECT_EQ(dct.REW.N_BANK.utf8(), "???????????????");
}

TEST_F(DictionaryReferencesTest, MissingReferenceFilesComeIntoBeingEmpty) {
    Dictionary dct;
    fillOrder(dct.REW);
    DictionaryReferences refs(dct);
    const CheckResult r = CheckOrder(dct.REW, refs, CheckMode::Save);
    EXPECT_EQ(r.message, "Ошибочный код БИК ???");
    EXPECT_EQ(r.focus, rew_form::MFO_A);
    EXPECT_TRUE(std::filesystem::exists(dir_.data() / "Mco.dat"));
    EXPECT_TRUE(messages_->titles.empty());
}

// Another program reloads the directory while the form is open (the same number of records of
// the same sizes): each next check sees the new one.
TEST_F(DictionaryReferencesTest, TheNextCheckSeesADirectoryReloadedByAnotherProgram) {
    storeReferences();
    const auto reload = [](std::string_view sberName, std::string_view closed, LONG restricted) {
        const pid_t child = fork();
        if (child == 0) {
            const std::vector banks{bik(41234567, "ПАО \"БАНК ПЛАТЕЛЬЩИКА\""),
                                    bik(44525225, sberName)};
            const std::vector closedAccounts{ksz(44525225, closed, "40702810400000000002")};
            RstRecord r{};
            r.MFO = restricted;
            r.CODE = "URRS";
            r.DATE = DATE(2, 1, 2016);
            const std::vector rst{r};
            const auto all = [](const auto& v) {
                return [&v, done = false](std::byte* out, std::size_t max) mutable -> std::size_t {
                    if (done || max < v.size()) return 0;
                    std::memcpy(out, v.data(), v.size() * sizeof v[0]);
                    done = true;
                    return v.size();
                };
            };
            std::vector<files::GroupPart> parts{{&bikFile(), all(banks)},
                                                {&kszFile(), all(closedAccounts)},
                                                {&rstFile(), all(rst)}};
            _exit(files::replaceTogether(parts, files::globalErrors()).ok ? 0 : 1);
        }
        int status = -1;
        waitpid(child, &status, 0);
        ASSERT_EQ(status, 0);
    };
    reload("ПАО СБЕРБАНК г.Москва", "40702810400000000001", 41234001);

    Dictionary dct;
    DictionaryReferences refs(dct);
    fillOrder(dct.REW);
    CheckResult r = CheckOrder(dct.REW, refs, CheckMode::Confirm);
    EXPECT_TRUE(r.passed) << r.message;
    EXPECT_EQ(r.warning, "");
    EXPECT_EQ(dct.REW.N_BANK.utf8(), "ПАО СБЕРБАНК г.Москва");

    reload("ПАО СБЕРБАНК г.Санкт", "40702810700000000077", 44525225);
    dct.REW.N_BANK.clear();
    r = CheckOrder(dct.REW, refs, CheckMode::Confirm);
    EXPECT_FALSE(r.passed);
    EXPECT_EQ(r.message, "Этот л.с. в этом банке закрыт?");

    reload("ПАО СБЕРБАНК г.Санкт", "40702810400000000001", 44525225);
    r = CheckOrder(dct.REW, refs, CheckMode::Confirm);
    EXPECT_TRUE(r.passed) << r.message;
    EXPECT_EQ(r.warning, "Ограничение участия в переводах с 01.02.2016");
    EXPECT_EQ(dct.REW.N_BANK.utf8(), "ПАО СБЕРБАНК г.Санкт");

    reload("ПАО СБЕРБАНК г.Москва", "40702810400000000001", 41234001);
    dct.REW.N_BANK.clear();
    r = CheckOrder(dct.REW, refs, CheckMode::Confirm);
    EXPECT_TRUE(r.passed) << r.message;
    EXPECT_EQ(r.warning, "");
    EXPECT_EQ(dct.REW.N_BANK.utf8(), "ПАО СБЕРБАНК г.Москва");
    EXPECT_TRUE(messages_->titles.empty());
}

// A reference file that cannot be read is no answer: the check fails and names the file,
// where a miss would have let an order to a closed account pass. Held by another program and
// polled, the failure says the file is busy and that the read waits; a damaged file says it
// does not read. Either way the VO code and the purpose are left as they were.
TEST_F(DictionaryReferencesTest, AReferenceFileThatCannotBeReadFailsTheCheck) {
    storeReferences();
    // A folder its other users may read but not write: rollback journals, so a writer's
    // exclusive lock keeps readers out.
    ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);
    ASSERT_EQ(chmod(dir_.data().c_str(), 0755), 0);
    ASSERT_EQ(chmod("DATA/Ksz.dat", 0644), 0);
    {
        files::RecordFile owner(kszFile());
        ASSERT_TRUE(owner.open());
    }
    Dictionary dct;
    fillOrder(dct.REW);
    dct.REW.N_SC_B = "40702810400000000001";  // closed
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open("DATA/Ksz.dat", &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        DictionaryReferences refs(dct);
        refs.setLockWait(files::LockWait::Poll);
        LONG knn = 10100;
        FormFlags flags;
        const CheckResult r = CheckOrder(dct.REW, refs, CheckMode::Save, flags, &knn);
        EXPECT_FALSE(r.passed);
        EXPECT_EQ(r.message, "Файл DATA/Ksz.dat занят другой программой - проверка не выполнена");
        ASSERT_NE(refs.readFault(), nullptr);
        EXPECT_TRUE(refs.readFault()->waiting);
        EXPECT_EQ(knn, 10100);
        EXPECT_EQ(dct.REW.NAME.utf8(), "Услуги");
        EXPECT_TRUE(messages_->titles.empty());
    }
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    {
        DictionaryReferences refs(dct);
        const CheckResult r = CheckOrder(dct.REW, refs, CheckMode::Save);
        EXPECT_FALSE(r.passed);
        EXPECT_EQ(r.message, "Этот л.с. в этом банке закрыт?");
        EXPECT_EQ(refs.readFault(), nullptr);
    }

    std::ofstream("DATA/Ksz.dat", std::ios::binary | std::ios::trunc)
        << std::string(4096, 'x');  // not a data file any more
    {
        files::ErrorManager::EndProgram end = files::globalErrors().setEndProgram([] {});
        DictionaryReferences refs(dct);
        const CheckResult r = CheckOrder(dct.REW, refs, CheckMode::Save);
        files::globalErrors().setEndProgram(end);
        EXPECT_FALSE(r.passed);
        EXPECT_EQ(r.message, "Файл DATA/Ksz.dat не читается - проверка не выполнена");
        ASSERT_NE(refs.readFault(), nullptr);
        EXPECT_FALSE(refs.readFault()->busy);
    }
}

}  // namespace
}  // namespace pordex
