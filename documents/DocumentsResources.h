#pragma once

// The icons of the documents library (payment kinds, terminals) live in a
// resource file of this static library, which must be pulled in explicitly;
// it also pulls in the master data and kit icons that documents show.
namespace DocumentsResources {
void ensure();
}
