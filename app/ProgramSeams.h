#pragma once

// Joins the pieces that lower folders reach only through a seam: the item
// and subject search dialogs behind ItemPicker and SubjectPicker, and the
// process clock that every JSON message of the ports carries. Runs once
// the classes are registered, so every installation (a till, an access
// point, a back office) has them whatever its components are.
void installProgramSeams();
