#pragma once

namespace velto {

// Closes the open menus and rejects the modal dialogs, innermost first. Each one's nested event
// loop ends once control returns to it, so the code after its exec() must check that its page
// still exists.
void dismissPopupsAndDialogs();

}  // namespace velto
