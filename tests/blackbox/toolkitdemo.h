// Ids shared by the toolkit demo program and its dialog templates.
#pragma once

#define IDD_DATA_ENGLISH 100
#define IDD_DATA_GERMAN 200

#define IDC_SEND 110
#define IDC_NAME 201
#define IDC_FEEDBACK 202
#define IDC_DEFAULTS 203
#define IDC_NOTE 204
#define IDC_COMMENT 206
#define IDC_COLOURS 207
#define IDC_SHADE 208
#define IDC_BLUEHINT 209
#define IDC_FRUIT 210
#define IDC_COUNT 211
#define IDC_SMALL 212
#define IDC_LARGE 213
#define IDC_MARK 214
#define IDC_HELPBUTTON 9
#define IDC_APPLY 1100
