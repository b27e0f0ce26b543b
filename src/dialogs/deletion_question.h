#pragma once

namespace lumidrop {

// "画像ファイルの削除": asks whether the card's copied files go. Enter says yes (the copies
// to delete from have been read back equal), Escape and the close box no, on every desktop
// whatever order its style puts the buttons in.
bool AskDeletion();

}  // namespace lumidrop
