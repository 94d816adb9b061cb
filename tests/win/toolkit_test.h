// Ids of the test dialogs in toolkit_test.rc.
#pragma once

#define IDD_TEST 300
#define IDD_SMALL 320

#define IDC_EDIT1 301
#define IDC_EDIT2 302
#define IDC_CHECK 303
#define IDC_RADIO0 304
#define IDC_RADIO1 305
#define IDC_LIST 306
#define IDC_MULTILIST 307
#define IDC_COMBO 308
#define IDC_ACTION 309
#define IDC_LABEL 310
#define IDC_CONTAINER 311
#define IDC_SPINEDIT 312
#define IDC_SPINEDIT2 313
#define IDC_END 1100
#define IDC_HELPBTN 9
#define IDC_SMALLTARGET 321
