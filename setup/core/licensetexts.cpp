#include "setup/core/licensetexts.h"

namespace {

const char EnglishLicense[] =
    "LICENCE AGREEMENT FOR $PROGRAM\n"
    "\n"
    "Please read this agreement carefully before you install the software. By installing "
    "or using $PROGRAM you accept the terms below. If you do not accept them, cancel the "
    "installation now.\n"
    "\n"
    "1. Licence. The maker grants you a non-exclusive, non-transferable right to install "
    "and use $PROGRAM on the computers of one user for the purposes of that user.\n"
    "\n"
    "2. Copies. You may make one copy of the software for backup. Every copy must carry "
    "the notices of the original.\n"
    "\n"
    "3. Restrictions. You may not rent, lease, sell or sublicense the software, and you may "
    "not change, translate or take it apart, except where the law of your country "
    "expressly allows it.\n"
    "\n"
    "4. Ownership. The software and its documentation remain the property of the maker. "
    "This agreement transfers no rights other than those granted in it.\n"
    "\n"
    "5. No warranty. The software is provided as it is. The maker gives no warranty that "
    "it is free of faults or fit for a particular purpose, to the extent the applicable "
    "law allows.\n"
    "\n"
    "6. Limitation of liability. The maker is not liable for lost profits, lost data or "
    "any indirect damage arising from the use of the software, except for intent or gross "
    "negligence and where the law provides otherwise.\n"
    "\n"
    "7. End. This licence ends automatically if you break any of its terms. You must then "
    "delete all copies of the software.\n";

const char GermanLicense[] =
    "LIZENZVERTRAG F\xdcR $PROGRAM\n"
    "\n"
    "Bitte lesen Sie diesen Vertrag sorgf\xe4ltig, bevor Sie die Software installieren. Mit "
    "der Installation oder Nutzung von $PROGRAM erkennen Sie die folgenden Bedingungen an. "
    "Wenn Sie nicht einverstanden sind, brechen Sie die Installation jetzt ab.\n"
    "\n"
    "1. Nutzungsrecht. Der Hersteller r\xe4umt Ihnen das einfache, nicht \xfc"
    "bertragbare Recht ein, $PROGRAM auf den Rechnern eines Anwenders f\xfcr dessen eigene "
    "Zwecke zu installieren und zu nutzen.\n"
    "\n"
    "2. Kopien. Sie d\xfcrfen eine Sicherungskopie anfertigen. Jede Kopie muss die "
    "Schutzvermerke des Originals tragen.\n"
    "\n"
    "3. Einschr\xe4nkungen. Vermietung, Verleih, Verkauf und Unterlizenzierung sind nicht "
    "gestattet. Sie d\xfcrfen die Software weder ver\xe4ndern noch \xfc"
    "bersetzen oder zur\xfc"
    "ckentwickeln, soweit das Gesetz dies nicht ausdr\xfc"
    "cklich erlaubt.\n"
    "\n"
    "4. Eigentum. Die Software und ihre Dokumentation bleiben Eigentum des Herstellers.\n"
    "\n"
    "5. Gew\xe4hrleistung. Der Hersteller gew\xe4hrleistet, dass die Software im Wesentlichen "
    "der Beschreibung entspricht. Die gesetzlichen Gew\xe4hrleistungsrechte bleiben "
    "unber\xfchrt.\n"
    "\n"
    "6. Haftung. Der Hersteller haftet unbeschr\xe4nkt f\xfcr Vorsatz und grobe "
    "Fahrl\xe4ssigkeit sowie nach dem Produkthaftungsgesetz. F\xfcr leichte Fahrl\xe4ssigkeit "
    "haftet er nur bei Verletzung wesentlicher Vertragspflichten und begrenzt auf den "
    "vorhersehbaren Schaden.\n"
    "\n"
    "7. Es gilt das Recht der Bundesrepublik Deutschland.\n";

}  // namespace

namespace SETUPCFG {

STRING BuiltinLicense(bool german) { return STRING(german ? GermanLicense : EnglishLicense); }

}  // namespace SETUPCFG
