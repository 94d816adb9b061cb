// The uninstaller mode (-remove with the product's key).
#pragma once

int UninstallMain(const char *programpath);

// TRUE when the command line says the product was installed for the current user only
// ("/SCOPE:USER", which its uninstall command carries).
bool RemovalPerUser();
