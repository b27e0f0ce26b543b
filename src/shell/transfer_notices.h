#pragma once

#include <string>

#include "platform/desktop_notifier.h"

namespace lumidrop {

struct TransferResult;

// The desktop notifications of the transfer sequence; each is sent only with a notifier.

// A card or camera found and taken without a window that says so.
void NoticeCardFound(DesktopNotifier* notifier, const std::string& headline, int count);

enum class TransferEnd { kDone, kCancelled, kFailed };

// A transfer ended: how, its counts, and a "フォルダを開く" action for the save folder.
void NoticeTransferEnded(DesktopNotifier* notifier, TransferEnd how, const TransferResult& result,
                         const std::string& saveDir);

// The deletion after a transfer: deleted, and kept because a copy could not be confirmed or the
// file could not be deleted.
void NoticeDeletionDone(DesktopNotifier* notifier, int deleted, int kept);

}  // namespace lumidrop
