#pragma once

// Creates the older printer stack's tables on the default connection and
// seeds them: StampaciVrste (the printer kinds) and Stampaci (the
// configured printers). A table that already exists is left as it is,
// with a warning, and gets no rows.
void KreirajTabeleStampaca();
