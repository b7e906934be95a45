#pragma once

#include <string>
#include <vector>

#include "data/directory_files.h"
#include "data/records.h"

namespace pordex {

// The reference files the order checks read, each by one keyed fetch. A fetch fills `out` and
// returns true when a record with that key value exists; a zero or blank value is outside the
// key and is never found.
//
// A fetch that could not read its file (held by another program, damaged) returns false too, and
// leaves readFault() set: such a miss is no answer, and a check must not take it for one.
class OrderReferences {
  public:
    // A reference file that could not be read.
    struct ReadFault {
        std::string file;      // as the messages name it: "DATA/Ksz.dat"
        bool busy = false;     // another program holds it
        bool waiting = false;  // the read was held back to be tried again (no message shown)
    };

    virtual ~OrderReferences() = default;

    // The first file a fetch could not read since clearReadFault(); null when every read went.
    const ReadFault* readFault() const { return fault_.file.empty() ? nullptr : &fault_; }
    void clearReadFault() { fault_ = {}; }

    virtual bool fetchMco(LONG mfo, McoRecord& out) = 0;           // MCO:KEY_1 on MFO
    virtual bool fetchBik(LONG mfo9, BikRecord& out) = 0;          // BIK:KEY_1 on MFO9
    virtual bool fetchKsz(const Str<25>& ks, KszRecord& out) = 0;  // KSZ:KEY_1 on KS
    virtual bool fetchBl2(LONG bs2, Bl2Record& out) = 0;           // BL2:KEY_1 on BS2

    // The lookups between these two belong together (one order's checks, the restrictions
    // included): a store may take them all from one view of its files, which saves it taking
    // and leaving the files each time.
    virtual void beginLookups() {}
    virtual void endLookups() {}
    // What the directory says restricts the bank `mfo` or its accounts (RST:KEY_1), appended to
    // `out`; false when they could not be read. None where the references keep none.
    virtual bool restrictionsOf(LONG /*mfo*/, std::vector<RstRecord>& /*out*/) { return true; }

  protected:
    void noteReadFault(ReadFault fault) {
        if (fault_.file.empty()) fault_ = std::move(fault);
    }

  private:
    ReadFault fault_;
};

}  // namespace pordex
