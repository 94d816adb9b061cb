// The uninstaller mode (-remove with the product's key).
#pragma once

int UninstallMain(const char *programpath);
