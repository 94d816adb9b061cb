// The order form's driver: order.cfg in, the eleven-step wizard, the closing message,
// order.cfg out without the card data.
#include "setup/order/order.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "corvid/base/arvex.h"
#include "corvid/frame/app.h"
#include "corvid/ui/winhelp.h"
#include "corvid/ui/winmisc.h"
#include "setup/order/orderpages.h"
#include "setup/core/articles.h"

namespace {

const char OrderFile[] = "order.cfg";

const WIZARDSTEP OrderSteps[] = {
    {1, 3119, 3120, 2041, 0, OrderWelcomePage, 0},
    {2, 3109, 3110, 2042, 0, OrderDistributorPage, 0},
    {3, 3111, 3112, 2043, 0, OrderDetailsPage, 0},
    {4, 3103, 3104, 2044, 0, OrderProductsPage, 0},
    {5, 3105, 3106, 2045, 0, OrderAmountsPage, 0},
    {6, 3101, 3102, 2046, 0, OrderAddressPage, 0},
    {7, 3107, 3108, 2047, 0, OrderPaymentPage, 0},
    {8, 3121, 3122, 2048, 0, OrderCommentPage, 0},
    {9, 3115, 3116, 2049, 0, OrderDocumentPage, 0},
    {10, 3113, 3114, 2050, 0, OrderDeliveryPage, 0},
    {11, 3117, 3118, 2051, 0, OrderFinishPage, 0},
    {0, 0, 0, 0, 0, nullptr, 0},
};

// The help file of AppHelp ("file|topic"); TRUE when one was registered.
BOOL RegisterHelp()
{
    STRING help = ORDERFORM::Data.OrderValue("AppHelp");
    int topic = atoi(NullGuard(help.Token(1, "|").Buffer, "AppHelp"));
    if (topic == 0)
        return FALSE;
    HelpFile.SetFile(help.Token(0, "|").Buffer);
    HelpFile.SetDefaultContext(topic);
    return TRUE;
}

}  // namespace

int RunOrderForm()
{
    ORDERDATA &data = ORDERFORM::Data;
    data.LoadOrder(OrderFile, ORDERFORM::Suffix().Buffer, ORDERFORM::IsoToday().Buffer);
    BOOL help = RegisterHelp();
    LogPrintf("Order: price list expired %d, help %d\n", data.PriceListExpired, help);

    STRING appname = data.OrderValue("AppName");
    STRING caption = SETUP::Text(3100);
    caption.Append(appname);
    SETUPDIALOG *frame = new SETUPDIALOG(caption.Buffer, SETUP::Text(3198).Buffer, -1);
    frame->SetText(caption.Buffer);
    if (HWND button = frame->Control(9))
        ShowWindow(button, help ? SW_SHOW : SW_HIDE);

    int result = frame->hWnd ? frame->Run(OrderSteps, 11) : 0;
    LogPrintf("Order: wizard result %d, delivered %d\n", result, data.OrderDelivered);
    frame->Show(SW_HIDE);
    if (result != 0) {
        STRING text = SETUP::Text(data.OrderDelivered ? 3181 : 3184);
        text = ARTICLES::ReplaceName(text, "$PROGRAM", appname.Buffer);
        InfoBox(nullptr, caption.Buffer, text.Buffer);
    }

    // The customer's entries are kept for the next run; the card data never are.
    if (!data.SaveOrder(OrderFile)) {
        char path[MAX_PATH + 1] = "";
        GetFullPathNameA(OrderFile, sizeof path, path, nullptr);
        STRING text = SETUP::Text(3180);
        text.Replace("$FILE", path, 1);
        ErrorBox(nullptr, caption.Buffer, text.Buffer);
    }
    delete frame;
    return 0;
}
