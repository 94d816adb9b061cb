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
#define IDC_PROGRESS 1009
#define IDC_STEP 1010
#define IDC_FILES 1011
#define IDC_PAGE 1012
#define IDC_PAGEAREA 1013

// Child pages shown inside the dialog, as a wizard frame shows its pages: each page's
// control id is its template number.
#define IDD_PAGE_FIRST 201
#define IDD_PAGE_LAST 203
#define IDC_PAGETEXT 1101
