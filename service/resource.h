// Resource and control numbers of service, shared by service.rc and the code.
#pragma once

#define IDD_CONTROLLER 100
#define IDI_SERVICE 1
#define IDC_INSTALL 1100
#define IDC_UNINSTALL 1101
#define IDC_START 1102
#define IDC_STOP 1103
#define IDC_STATUSLINE 1104
#define IDC_RESULTLINE 1105
#define IDC_SETTINGS 1106       // the group box of the settings
#define IDC_SETTINGLABEL 1110   // the labels of the six settings: 1110..1115
#define IDC_SETTINGVALUE 1120   // their values: 1120..1125
#define IDC_DONE 2
#define IDC_HELPBUTTON 9
