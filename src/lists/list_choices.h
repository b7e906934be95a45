#pragma once

#include "data/file_list.h"
#include "data/hand_over.h"
#include "data/records.h"
#include "platform/files/file_manager.h"
#include "platform/runtime/types.h"

// What the payers, recipients and VO-code lists decide, apart from their windows.
namespace pordex::lists {

// The select buttons: the highlighted entry (a cleared buffer on an empty list, so 0) becomes
// the choice the payment-order form of the same thread takes over.
void choosePayer(const KbpRecord& highlighted, HandOver& handOver);
void chooseRecipient(const PolRecord& highlighted, HandOver& handOver);
void chooseVoCode(const KnnRecord& highlighted, HandOver& handOver);

// The number offered for a new recipient: the count of recipients plus 1. After deletions that
// number can already be in use (1, 2 and 3, then 1 deleted: 3); the key would refuse it, so one
// more than the highest number in use is offered instead. Reads without touching the record
// buffer, which holds what the user is typing. 0 after a reported failure of the file.
SHORT proposedRecipientNumber(files::FileManager<PolRecord>& pol);
// The same for a new payer, so that no two payers share a number.
SHORT proposedPayerNumber(files::FileManager<KbpRecord>& kbp);

}  // namespace pordex::lists
