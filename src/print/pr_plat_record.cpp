#include "print/pr_plat_record.h"

#include <algorithm>
#include <array>
#include <vector>

#include "data/globals.h"
#include "platform/runtime/codec.h"
#include "platform/runtime/picture.h"
#include "print/conv_s.h"
#include "print/payment_order_layout.h"

namespace pordex::print {

namespace {

std::string_view trimRight(std::string_view t) {
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    return t;
}

// `text` in lines of `width` characters broken between words: a line ends at the last blank
// that lets it fit, and the blanks at the break are dropped; a word longer than a line is cut.
std::vector<std::string_view> wrapWords(std::string_view text, std::size_t width) {
    std::vector<std::string_view> lines;
    text = trimRight(text);
    while (!text.empty()) {
        if (text.size() <= width) {
            lines.push_back(text);
            break;
        }
        std::size_t end = width;
        if (text[width] != ' ') {
            const std::size_t blank = text.substr(0, width).find_last_of(' ');
            if (blank != std::string_view::npos && trimRight(text.substr(0, blank)).size() > 0)
                end = blank;
        }
        lines.push_back(trimRight(text.substr(0, end)));
        text.remove_prefix(end);
        while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    }
    return lines;
}

// `text` in at most `count` printed lines of `width`: broken between words where that fits,
// otherwise in fixed pieces of `width`, so that no character is lost that fixed pieces would
// print.
std::vector<std::string_view> fitLines(std::string_view text, std::size_t width,
                                       std::size_t count) {
    std::vector<std::string_view> lines = wrapWords(text, width);
    if (lines.size() <= count) return lines;
    lines.clear();
    text = trimRight(text);
    for (std::size_t from = 0; from < text.size() && lines.size() < count; from += width)
        lines.push_back(text.substr(from, width));
    return lines;
}

template <std::size_t N, std::size_t M, std::size_t K>
void fillLines(const std::array<Str<N>*, K>& out, const Str<M>& whole) {
    const auto lines = fitLines(whole.raw(), N, K);
    for (std::size_t i = 0; i < K; ++i) out[i]->assignRaw(i < lines.size() ? lines[i] : "");
}

// The purpose in four printed lines of 70, broken between words: the VAT clause always begins
// a new line, and goes on over the lines left when it is longer than one.
void purposeLines(PrPlatFields& f, const Str<210>& name) {
    static const std::string marker = utf8ToCp1251("в т.ч. НДС");
    const std::string_view text = trimRight(name.raw());
    Str<70>* out[] = {&f.NAME1, &f.NAME2, &f.NAME3, &f.NAME4};
    std::vector<std::string_view> lines;
    const std::size_t found = text.find(marker);
    if (found == std::string_view::npos) {
        lines = fitLines(text, 70, 4);
    } else {
        const std::string_view before = trimRight(text.substr(0, found));
        lines = fitLines(before, 70, 3);
        if (lines.empty()) lines.push_back({});  // a clause at the start leaves line 1 empty
        for (std::string_view l : fitLines(text.substr(found), 70, 4 - lines.size()))
            lines.push_back(l);
    }
    for (std::size_t i = 0; i < 4; ++i) out[i]->assignRaw(i < lines.size() ? lines[i] : "");
}

// 1234.5 -> "1234-50": the amount with two decimals, no grouping, the point made a dash.
void amountInFigures(Str<21>& out, double amount) {
    std::string s = utf8ToCp1251(format("n_18.2", amount));
    s.erase(0, s.find_first_not_of(' ') == std::string::npos ? s.size() : s.find_first_not_of(' '));
    const std::size_t point = s.find('.');
    if (point != std::string::npos) s = s.substr(0, point) + "-" + s.substr(point + 1, 2);
    out.assignRaw(s);
}

// A field of three parts separated by points, unless its first part is blank or "0".
template <std::size_t A, std::size_t B, std::size_t C>
void dottedField(Str<1>& sep, Str<10>& out, const Str<A>& first, const Str<B>& second,
                 const Str<C>& third) {
    const std::string_view lead = first.trimmed();
    // A field that is "0", whichever part holds it, prints "0" once.
    if (std::string(lead) + std::string(second.trimmed()) + std::string(third.trimmed()) == "0") {
        sep.assignRaw(" ");
        out.assignRaw("0");
        return;
    }
    sep.assignRaw(lead.empty() || lead == "0" ? " " : ".");
    std::string s;
    s.append(first.raw())
        .append(sep.raw())
        .append(second.raw())
        .append(sep.raw())
        .append(third.raw());
    out.assignRaw(s);
}

// A text in an "sN" picture: its first N characters.
template <std::size_t M>
std::string text(const Str<M>& s, std::size_t n) {
    return cp1251ToUtf8(s.raw().substr(0, std::min(n, M)));
}

}  // namespace

void prPlatRecordStep(PrPlatFields& f, Globals& g) {
    // Date: "d12" is yyyymmdd.
    const std::string ymd = format("d12", g.D_DOK_REW);
    f.DP3.assign(ymd.substr(0, std::min<std::size_t>(4, ymd.size())));
    f.DP2.assign(ymd.size() >= 6 ? ymd.substr(4, 2) : std::string());
    f.DP1.assign(ymd.size() >= 8 ? ymd.substr(6, 2) : std::string());

    purposeLines(f, g.NAME_REW);

    // Names in lines of 40, broken between words.
    fillLines(std::array{&f.N_POL1, &f.N_POL2, &f.N_POL3, &f.N_POL4}, g.N_POL_REW);
    fillLines(std::array{&f.N_BANK1, &f.N_BANK2}, g.N_BANK_REW);
    fillLines(std::array{&f.BANK_PLA1, &f.BANK_PLA2}, g.BANK_PLA);
    fillLines(std::array{&f.N_PLA1, &f.N_PLA2, &f.N_PLA3, &f.N_PLA4}, g.N_PLA_REW);

    amountInFigures(f.SUMMA_1, g.SUMMA_REW);

    g.S_R = g.SUMMA_REW;
    CONV_S(g);

    dottedField(f.G107_T, f.G107_D, g.G107_1, g.G107_2, g.G107_3);
    dottedField(f.G109_T, f.G109_D, g.G109_1, g.G109_2, g.G109_3);
}

std::string savedFileName(const Globals& g) {
    std::string name = "Платежное поручение";
    std::string_view number = g.N_DOK_REW.trimmed();
    while (!number.empty() && number.front() == ' ') number.remove_prefix(1);
    if (!number.empty()) name += " N " + cp1251ToUtf8(number);
    if (g.D_DOK_REW != 0) {
        std::string date = format("d6", g.D_DOK_REW);  // dd/mm/yyyy
        std::replace(date.begin(), date.end(), '/', '.');
        name += " от " + date;
    }
    return name;
}

report::PageValues prPlatPage(const PrPlatFields& f, const Globals& g) {
    report::PageValues v(PF_COUNT);
    v[PF_N_D] = text(g.N_D, 1);
    v[PF_N_DOK_REW] = text(g.N_DOK_REW, 10);
    v[PF_DP1] = text(f.DP1, 2);
    v[PF_DP2] = text(f.DP2, 2);
    v[PF_DP3] = text(f.DP3, 4);
    v[PF_STRI_REW] = text(g.STRI_REW, 10);
    v[PF_G101] = text(g.G101, 2);
    v[PF_S1] = text(g.S1, 60);
    v[PF_S2] = text(g.S2, 60);
    v[PF_S3] = text(g.S3, 60);
    v[PF_INN_PLA] = text(g.INN_PLA, 12);
    v[PF_G102] = text(g.G102, 12);
    v[PF_SUMMA_1] = text(f.SUMMA_1, 18);
    v[PF_N_PLA1] = text(f.N_PLA1, 40);
    v[PF_N_PLA2] = text(f.N_PLA2, 40);
    v[PF_N_PLA3] = text(f.N_PLA3, 40);
    v[PF_N_PLA4] = text(f.N_PLA4, 40);
    v[PF_N_SC_A_REW] = text(g.N_SC_A_REW, 20);
    v[PF_MFO_A] = format("n09", g.MFO_A);
    v[PF_BANK_PLA1] = text(f.BANK_PLA1, 40);
    v[PF_BANK_PLA2] = text(f.BANK_PLA2, 40);
    v[PF_K_SC_A] = text(g.K_SC_A, 20);
    v[PF_N_BANK1] = text(f.N_BANK1, 40);
    v[PF_N_BANK2] = text(f.N_BANK2, 40);
    v[PF_MFO_B_REW] = format("n09", g.MFO_B_REW);
    v[PF_K_SC_B_REW] = text(g.K_SC_B_REW, 20);
    v[PF_INN_POL] = text(g.INN_POL, 12);
    v[PF_G103] = text(g.G103, 12);
    v[PF_N_SC_B_REW] = text(g.N_SC_B_REW, 20);
    v[PF_N_POL1] = text(f.N_POL1, 40);
    v[PF_N_POL2] = text(f.N_POL2, 40);
    v[PF_N_POL3] = text(f.N_POL3, 40);
    v[PF_N_POL4] = text(f.N_POL4, 40);
    v[PF_SORT_REW] = format("n2", g.SORT_REW);
    v[PF_G104] = text(g.G104, 20);
    v[PF_G105] = text(g.G105, 11);
    v[PF_G106] = text(g.G106, 2);
    v[PF_G107_D] = text(f.G107_D, 10);
    v[PF_G108] = text(g.G108, 15);
    v[PF_G109_D] = text(f.G109_D, 10);
    v[PF_G110] = text(g.G110, 2);
    v[PF_NAME1] = text(f.NAME1, 70);
    v[PF_NAME2] = text(f.NAME2, 70);
    v[PF_NAME3] = text(f.NAME3, 70);
    v[PF_NAME4] = text(f.NAME4, 70);
    v[PF_NAZ_PL] = text(g.G_NAZ_PL, 1);
    v[PF_UIN] = text(g.G_UIN, 25);
    return v;
}

bool ensurePrintRecord(files::FileManager<PrpRecord>& prp) {
    const std::int64_t n = prp.count();
    if (n < 0) return false;
    if (n > 0) return true;
    prp.prime();
    return prp.insert();
}

}  // namespace pordex::print
