// The order form's pages and their shared state; RunOrderForm (order.cpp) walks them.
#pragma once

#include "setup/core/orderdata.h"
#include "setup/shared/setupdialog.h"

namespace ORDERFORM {
extern ORDERDATA Data;
// The language suffix of the variant keys (".eng", ...).
STRING Suffix();
// Today as YYYY-MM-DD, local time.
STRING IsoToday();
// A text of the language library with "$PROG" or "$PROGRAM" (placeholder) set to AppName.
STRING TextWithApp(int number, const char *placeholder);
// A window's text, "" when it has none.
STRING WindowText(HWND window);
// The title of the window's parent (the wizard frame for a page); a window without a
// parent gives its own.
STRING ParentTitle(HWND window);
// The ordering note of the products, amounts and finish pages: frame control 202 where
// the frame has one, else the page's own note 279 (202 is a quantity on the products page).
HWND NoteControl(SETUPDIALOG *frame, WIZARDPAGE *page);
// Opens a web address from the configuration through the shell; anything that is not an
// http or https address is refused, so a setting can never start a program.
void OpenWebAddress(HWND owner, const char *address);
}  // namespace ORDERFORM

int OrderWelcomePage(SETUPDIALOG *frame, WIZARDPAGE *page);
int OrderDistributorPage(SETUPDIALOG *frame, WIZARDPAGE *page);
int OrderDetailsPage(SETUPDIALOG *frame, WIZARDPAGE *page);
int OrderProductsPage(SETUPDIALOG *frame, WIZARDPAGE *page);
int OrderAmountsPage(SETUPDIALOG *frame, WIZARDPAGE *page);
int OrderAddressPage(SETUPDIALOG *frame, WIZARDPAGE *page);
int OrderPaymentPage(SETUPDIALOG *frame, WIZARDPAGE *page);
int OrderCommentPage(SETUPDIALOG *frame, WIZARDPAGE *page);
int OrderFinishPage(SETUPDIALOG *frame, WIZARDPAGE *page);
// orderdelivery.cpp: the document and the delivery page.
int OrderDocumentPage(SETUPDIALOG *frame, WIZARDPAGE *page);
int OrderDeliveryPage(SETUPDIALOG *frame, WIZARDPAGE *page);
