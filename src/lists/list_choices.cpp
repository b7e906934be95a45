#include "lists/list_choices.h"

#include <cstring>
#include <vector>

namespace pordex::lists {
namespace {

// The entry at `nomer`, or the last one in number order when `nomer` is 0; false when there is
// none or the read failed.
template <class R>
bool readEntry(files::FileManager<R>& pol, int key, SHORT nomer, R& out) {
    const files::Order byNumber = files::Order::byKey(key);
    std::vector<files::Row> rows;
    bool read = false;
    if (nomer == 0) {
        read = pol.readPage(byNumber, files::Position::last(), files::Direction::Backward, 1, rows);
    } else {
        R probe{};
        probe.NOMER = nomer;
        read = pol.readPage(
            byNumber,
            files::Position::atKey({reinterpret_cast<const std::byte*>(&probe), sizeof probe}),
            files::Direction::Forward, 1, rows);
    }
    if (!read || rows.empty() || rows.front().bytes.size() != sizeof out) return false;
    std::memcpy(static_cast<void*>(&out), rows.front().bytes.data(), sizeof out);
    return nomer == 0 || out.NOMER == nomer;
}

template <class R>
SHORT proposedNumber(files::FileManager<R>& file, int key) {
    const LONG count = file.count();
    if (file.lastStatus() == files::Status::Failed) return 0;
    const auto candidate = static_cast<SHORT>(count + 1);
    R found{};
    if (!readEntry(file, key, candidate, found)) {
        if (file.lastStatus() == files::Status::Failed) return 0;
        return candidate;
    }
    if (!readEntry(file, key, 0, found)) return candidate;
    return static_cast<SHORT>(found.NOMER + 1);
}

}  // namespace

void choosePayer(const KbpRecord& highlighted, HandOver& handOver) {
    handOver.PLAT = highlighted.NOMER;
}

void chooseRecipient(const PolRecord& highlighted, HandOver& handOver) {
    handOver.K_POL = highlighted.NOMER;
}

void chooseVoCode(const KnnRecord& highlighted, HandOver& handOver) {
    handOver.KNN1 = highlighted.KOD;
}

SHORT proposedRecipientNumber(files::FileManager<PolRecord>& pol) {
    return proposedNumber(pol, POL_KEY_1);
}

SHORT proposedPayerNumber(files::FileManager<KbpRecord>& kbp) {
    return proposedNumber(kbp, KBP_KEY_1);
}

}  // namespace pordex::lists
