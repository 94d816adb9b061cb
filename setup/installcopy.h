// The file installation engine's pieces that the installer's driver calls after the wizard.
#pragma once

namespace INSTALLCOPY {
// Deletes the "DeleteAfterExtract" files from the install path; missing files are fine.
void DeleteAfterExtract();
}  // namespace INSTALLCOPY
