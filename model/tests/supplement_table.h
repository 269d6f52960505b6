#pragma once
// The three supplements an animal system or the whole farm holds, compared field by field with
// the table typed independently of the model code (supplement_table_data.inc).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "field_table.h"
#include "model/animal.h"

namespace supplement_table {

#include "supplement_table_data.inc"

using model::Single;
using model::TAnimalSupp;

constexpr double kRel = 1e-5;

#define SU(member) ZT_FIELD(TAnimalSupp, #member, member)
inline const std::vector<field_table::Field<TAnimalSupp>>& SupplementFields() {
    static const std::vector<field_table::Field<TAnimalSupp>> fields = {SU(fF), SU(fP), SU(fS), SU(digF),
                                                                        SU(digTot)};
    return fields;
}
#undef SU

// The record fields the table's columns give: typed, then worked by hand.
inline const std::vector<std::string>& TypedColumns() {
    static const std::vector<std::string> c = {"fF", "fP", "digTot"};
    return c;
}
inline const std::vector<std::string>& WorkedColumns() {
    static const std::vector<std::string> c = {"fS", "digF"};
    return c;
}

// Typed fields bit for bit, worked ones within kRel.
inline void ExpectSupplement(const std::string& what, const TAnimalSupp& s, const SupplementRow& r) {
    field_table::CompareRecord(what, SupplementFields(),
                               {{"fF", static_cast<float>(r.fF)},
                                {"fP", static_cast<float>(r.fP)},
                                {"digTot", static_cast<float>(r.digTot)}},
                               s, false);
    field_table::CompareNear(what, SupplementFields(), {{"fS", r.fS}, {"digF", r.digF}}, s, kRel);
}

// An animal system's three supplements (in the table's order Conc, MR, Forage) with the ME per
// kg C and the methane coefficient it derived for each.
inline void ExpectSupplementsOf(const std::string& what, const model::TQXanimal& a) {
    struct Held {
        const TAnimalSupp& s;
        Single phi, ech4;
        const char *phiName, *ech4Name;
    };
    const Held held[] = {{a.Conc(), a.phi_conc_ME, a.ECH4_coeff_conc, "phi_conc_ME", "ECH4_coeff_conc"},
                         {a.MR(), a.phi_MR_ME, a.ECH4_coeff_MR, "phi_MR_ME", "ECH4_coeff_MR"},
                         {a.Forage(), a.phi_frg_ME, a.ECH4_coeff_frg, "phi_frg_ME", "ECH4_coeff_frg"}};
    for (int i = 0; i < 3; ++i) {
        const SupplementRow& r = kSupplementRows[i];
        const Held& h = held[i];
        const std::string which = what + " " + r.name;
        ExpectSupplement(which, h.s, r);
        EXPECT_TRUE(field_table::Near(h.phi, r.phi, kRel))
            << which << ": " << h.phiName << " " << h.phi << ", worked by hand " << r.phi;
        EXPECT_TRUE(field_table::Near(h.ech4, r.ECH4, kRel))
            << which << ": " << h.ech4Name << " " << h.ech4 << ", worked by hand " << r.ECH4;
    }
}

}  // namespace supplement_table
