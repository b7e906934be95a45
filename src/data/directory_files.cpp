#include "data/directory_files.h"

namespace pordex {
namespace {

using files::FieldDesc;
using files::FileDesc;
using files::KeyDesc;

constexpr FieldDesc rstFields[] = {PORDEX_FIELD(RstRecord, MFO), PORDEX_FIELD(RstRecord, KS),
                                   PORDEX_FIELD(RstRecord, CODE), PORDEX_FIELD(RstRecord, DATE)};
constexpr KeyDesc rstKeys[] = {{.name = "KEY_1", .description = "Rstr:KEY_1", .fields = {"MFO"}}};

constexpr FieldDesc eddFields[] = {PORDEX_FIELD(EddRecord, EDDATE), PORDEX_FIELD(EddRecord, BDAY)};

}  // namespace

const FileDesc& rstFile() {
    static const FileDesc d{.label = "RST",
                            .path = "DATA/Rstr.dat",
                            .recordSize = sizeof(RstRecord),
                            .fields = rstFields,
                            .keys = rstKeys,
                            .commitsWithOthers = true};
    return d;
}

const FileDesc& eddFile() {
    static const FileDesc d{.label = "EDD",
                            .path = "DATA/Bikdate.dat",
                            .recordSize = sizeof(EddRecord),
                            .fields = eddFields,
                            .commitsWithOthers = true};
    return d;
}

// The codes of the directory's restriction lists (the ED807 format's RstrList/Rstr and
// AccRstrList/AccRstr), and the program's own code for a participant of type 90.
const std::array<RestrictionWords, 6>& restrictionTable() {
    static const std::array<RestrictionWords, 6> table{{
        {kLiquidationCode, "Банк в ликвидации"},
        {"URRS", "ограничение участия в переводах"},
        {"LWRS", "отзыв лицензии"},
        {"LMRS", "ограничение операций по счету"},
        {"FPRS", "приостановление операций по счету"},
        {"MRTR", "ограничение в связи с реорганизацией"},
    }};
    return table;
}

std::string restrictionWords(std::string_view code) {
    for (const RestrictionWords& r : restrictionTable())
        if (r.code == code) return std::string(r.words);
    return "ограничение «" + std::string(code) + "»";
}

}  // namespace pordex
