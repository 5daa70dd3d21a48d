/*
 * Gives each transfer outcome a fixed lower-case word, returned as a string literal that needs no
 * freeing.
 */
#include "exchange/transfer_result.h"

namespace quorvel::exchange {

const char* OutcomeName(TransferOutcome outcome) {
  switch (outcome) {
    case TransferOutcome::kOk: return "ok";
    case TransferOutcome::kRefused: return "refused";
    case TransferOutcome::kRejected: return "rejected";
    case TransferOutcome::kCancelled: return "cancelled";
    case TransferOutcome::kBroken: return "broken";
    case TransferOutcome::kTimeout: return "timeout";
    case TransferOutcome::kBusy: return "busy";
    case TransferOutcome::kFailed: return "failed";
  }
  // Reached only by a value that is none of the enumerators.
  return "failed";
}

}  // namespace quorvel::exchange
