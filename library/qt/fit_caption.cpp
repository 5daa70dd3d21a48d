#include "library/qt/fit_caption.h"

#include "platform/qt/caption_width.h"

namespace quorvel {

void FitCaption(QWidget& dialog) { platform::FitCaption(dialog); }

}  // namespace quorvel
