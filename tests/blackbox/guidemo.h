// Resource ids of the demo dialog that the GUI driver's test operates.
#pragma once

#define IDD_GUIDEMO 100
#define IDC_NAME 1001
#define IDC_AGREE 1002
#define IDC_COLOURS 1003
#define IDC_SIZES 1004
#define IDC_STATUS 1005
#define IDC_APPLY 1006
#define IDC_RESET 1007
#define IDC_NEXT 1008
