/*
 * Drives the connection dialog with typed keys, clicks and list choices, then checks the result
 * code, the settings in memory and the settings read back from the store. Each run registers a
 * script under the dialog's id and opens the dialog modally, and the script works on it while
 * DoModal is running. IDCANCEL comes back from a cancel, from OK without a change and from a
 * dialog the script left open, so LeftOpen is needed to tell the last case from the others. The
 * adapter tests also give the dialog a fake list of serial ports, which a test can change while
 * the dialog is open.
 */
#include "app/connection_dialog.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QListWidget>

#include "dialog_fixture.h"
#include "platform/ip_address_edit.h"
#include "resources/dialogs/connection_layout.h"
#include "resources/dialogs/dialog_ids.h"
#include "transport/serial_access.h"

namespace {

using namespace connection_dialog;

// A list shorter than four leaves the remaining fields blank, because QStringList::value gives an
// empty string past the end. Each field is cleared first, since typed keys would otherwise be
// added to what it already shows.
void TypeAddress(ConnectionDialog& dialog, const QStringList& octets) {
    auto* address = dialog.ControlAs<IpAddressEdit>(kAddress);
    for (int i = 0; i < 4; ++i) {
        address->Field(i)->clear();
        QTest::keyClicks(address->Field(i), octets.value(i));
    }
}

class ConnectionDialogTest : public DialogFixture {
protected:
    // Nothing has been stored yet at this point, so a test starts from the loaded defaults, with
    // LinkType::None.
    ConnectionDialogTest() { settings.LoadConnection(); }

    // The script must be registered before DoModal, which returns only when the dialog is over.
    // Scripts may therefore capture the test's locals by reference. A second Run in a test puts
    // its script under the same id and builds a new dialog from the settings as they then stand.
    int Run(std::function<void(ConnectionDialog&)> script) {
        Script<ConnectionDialog>(IDD_CONNECTION, std::move(script));
        ConnectionDialog dialog(settings, MakeSerialPortResolver(store), nullptr);
        return dialog.DoModal();
    }

    // Looks at the latest modal window only; the emptiness check keeps back() off an empty vector.
    bool LeftOpen() const { return !prompts.modals.empty() && prompts.modals.back().leftOpen; }
};

// What the user types into the network fields, and what OK makes of it.
struct NetworkCase {
    const char* name;
    QStringList address;
    const char* port;
    const char* unit;
    bool stored;
    // Compared only when stored is true; the refused cases pass 0 as a filler.
    int storedUnit;
    const char* refusal = nullptr;  // the message of a value outside its quantity
};

class NetworkOkTest : public ConnectionDialogTest,
                      public testing::WithParamInterface<NetworkCase> {};

// Refusals come in two kinds. Blank or zero fields keep the dialog open silently, while a number
// outside its range also brings one message. In both, neither the settings in memory nor the
// stored ones may change.
TEST_P(NetworkOkTest, StoresOnlyUsableValues) {
    const NetworkCase& c = GetParam();
    const int result = Run([&](ConnectionDialog& dialog) {
        Press(dialog, kNetwork);
        TypeAddress(dialog, c.address);
        TypeInto(dialog, kTcpPort, c.port);
        TypeInto(dialog, kUnitId, c.unit);
        Press(dialog, IDOK);
    });
    if (c.refusal == nullptr) {
        EXPECT_TRUE(prompts.messages.empty());  // blank or zero fields stay unreported
    } else {
        // ASSERT ends the test here, so messages[0] is not read from an empty list.
        ASSERT_EQ(prompts.messages.size(), 1U);
        EXPECT_EQ(prompts.messages[0].text, c.refusal);
    }
    const Settings stored = Reloaded();
    if (c.stored) {
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(settings.linkType, LinkType::Network);
        EXPECT_EQ(settings.unitId, c.storedUnit);
        // The stored copy is compared with the settings in memory, so a value that was applied but
        // not written, or the reverse, shows up.
        EXPECT_EQ(ConnectionValuesOf(stored), ConnectionValuesOf(settings));
    } else {
        EXPECT_TRUE(LeftOpen());
        EXPECT_EQ(result, IDCANCEL);
        EXPECT_EQ(settings.linkType, LinkType::None);
        EXPECT_EQ(stored.linkType, LinkType::None);
    }
}

// The large numbers are chosen to look valid if cut to their field's width: 257 is 0x101 and would
// become unit 1, 300 would become 44, and 70000 would become port 4464. Each must be refused as
// typed.
INSTANTIATE_TEST_SUITE_P(
    Cases, NetworkOkTest,
    testing::Values(
        NetworkCase{"Address0", {"0", "0", "0", "0"}, "502", "1", false, 0},
        NetworkCase{"BlankAddress", {}, "502", "1", false, 0},
        NetworkCase{
            "UnitId300", {"10", "0", "0", "5"}, "502", "300", false, 0, "Допустимо от 1 до 247"},
        NetworkCase{
            "UnitId257", {"10", "0", "0", "5"}, "502", "257", false, 0, "Допустимо от 1 до 247"},
        NetworkCase{
            "Port70000", {"10", "0", "0", "5"}, "70000", "1", false, 0, "Допустимо от 1 до 65535"},
        NetworkCase{
            "Octet300", {"127", "0", "0", "300"}, "502", "1", false, 0, "Допустимо от 0 до 255"},
        NetworkCase{"Port502", {"10", "0", "0", "5"}, "502", "1", true, 1}),
    [](const auto& test) { return std::string(test.param.name); });

// A port typed with a fraction is no port 15 or 156: OK says what the field expects and
// stores nothing.
TEST_F(ConnectionDialogTest, ANumberWithAFractionIsRefusedWithAMessage) {
    const int result = Run([](ConnectionDialog& dialog) {
        Press(dialog, kSerial);
        TypeInto(dialog, kComPort, "15.6");
        Press(dialog, IDOK);
    });
    EXPECT_TRUE(LeftOpen());
    EXPECT_EQ(result, IDCANCEL);
    ASSERT_EQ(prompts.messages.size(), 1U);
    EXPECT_EQ(prompts.messages[0].text, "Введите целое число, например 15");
    EXPECT_EQ(Reloaded().linkType, LinkType::None);
}

// All three presses of OK go to the same dialog: a refused OK must leave it open and usable, so
// that the user can complete the fields and try again.
TEST_F(ConnectionDialogTest, StaysOpenUntilTheValuesAreUsable) {
    const int result = Run([](ConnectionDialog& dialog) {
        Press(dialog, IDOK);  // no link chosen
        EXPECT_FALSE(dialog.Ended());
        Press(dialog, kSerial);
        Press(dialog, IDOK);  // no port number
        EXPECT_FALSE(dialog.Ended());
        TypeInto(dialog, kComPort, "3");
        // Index 3 of the rate list is stored as 115200.
        dialog.ControlAs<QComboBox>(kBaudRate)->setCurrentIndex(3);
        Press(dialog, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    const Settings stored = Reloaded();
    EXPECT_EQ(stored.linkType, LinkType::Serial);
    EXPECT_EQ(stored.comPort, 3);
    EXPECT_EQ(stored.baudRate, 115200);
}

TEST_F(ConnectionDialogTest, OkWithoutAChangeGivesTheCancelResult) {
    settings.linkType = LinkType::Network;
    // The first octet sits in the highest byte: C0, A8, 0A, 15 is 192.168.10.21.
    settings.ipAddress = 0xC0A80A15;
    settings.tcpPort = 1502;
    settings.unitId = 17;
    settings.SaveConnection();
    const int result = Run([](ConnectionDialog& dialog) {
        // The serial number was never set, so its field opens blank rather than showing 0, and the
        // rate stays at index 0.
        EXPECT_EQ(dialog.Form(),
                  (ConnectionForm{LinkType::Network, "", 0, 0xC0A80A15, "1502", "17"}));
        Press(dialog, IDOK);
    });
    EXPECT_EQ(result, IDCANCEL);
    // Tells this apart from a refused OK: the dialog closed by itself, although the result is
    // IDCANCEL.
    EXPECT_FALSE(LeftOpen());
}

// The list has no 57600, so the dialog shows 9600. OK without touching anything then counts as a
// change, 9600 against the stored 57600, and rewrites the rate.
TEST_F(ConnectionDialogTest, UnlistedRateOpensAs9600) {
    settings.linkType = LinkType::Serial;
    settings.comPort = 2;
    settings.baudRate = 57600;
    settings.SaveConnection();
    const int result = Run([](ConnectionDialog& dialog) {
        EXPECT_EQ(dialog.ControlText(kBaudRate), "9600");
        Press(dialog, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(Reloaded().baudRate, 9600);
}

TEST_F(ConnectionDialogTest, CancelKeepsEverything) {
    // Saving first gives the file some text; two empty texts would compare equal and prove
    // nothing.
    settings.SaveConnection();
    const std::string before = StoredText();
    ASSERT_NE(before, "");
    const int result = Run([](ConnectionDialog& dialog) {
        Press(dialog, kSerial);
        TypeInto(dialog, kComPort, "4");
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_FALSE(LeftOpen());
    EXPECT_EQ(settings.linkType, LinkType::None);
    // Comparing the whole file also catches a write to a key that the settings do not read back.
    EXPECT_EQ(StoredText(), before);
}

TEST_F(ConnectionDialogTest, EnablesTheControlsOfTheChosenLink) {
    const int serialControls[] = {kComPortLabel, kBaudRateLabel, kComPort, kBaudRate};
    const int networkControls[] = {kAddressLabel, kAddress,     kPortLabel,
                                   kTcpPort,      kUnitIdLabel, kUnitId};
    // The two radio buttons must stay enabled in every state, or the user could not switch links.
    // The fast exchange box belongs to both links and is off only while none is chosen.
    auto expectEnabled = [&](ConnectionDialog& dialog, bool serial, bool network) {
        for (int id : serialControls) {
            EXPECT_EQ(dialog.Control(id)->isEnabled(), serial) << id;
        }
        for (int id : networkControls) {
            EXPECT_EQ(dialog.Control(id)->isEnabled(), network) << id;
        }
        EXPECT_TRUE(dialog.Control(kSerial)->isEnabled());
        EXPECT_TRUE(dialog.Control(kNetwork)->isEnabled());
        EXPECT_EQ(dialog.Control(kFastPacing)->isEnabled(), serial || network);
    };
    Run([&](ConnectionDialog& dialog) {
        expectEnabled(dialog, false, false);
        Press(dialog, kSerial);
        expectEnabled(dialog, true, false);
        Press(dialog, kNetwork);
        expectEnabled(dialog, false, true);
        // The radio buttons exclude each other, so pressing one must clear the other.
        EXPECT_FALSE(dialog.IsChecked(kSerial));
    });
}

// "Быстрый обмен" belongs to the link type: ticking it for the serial port leaves the
// network link's choice alone, a change of the box alone is a change, and the dialog shows
// each link's own choice as the radio buttons switch.
TEST_F(ConnectionDialogTest, FastExchangeIsKeptForEachLinkType) {
    // A complete serial link is stored first, so the box is the only thing that differs when OK is
    // pressed.
    settings.linkType = LinkType::Serial;
    settings.comPort = 2;
    settings.SaveConnection();
    const int ticked = Run([](ConnectionDialog& dialog) {
        EXPECT_EQ(dialog.ControlText(kFastPacing), "Быстрый обмен");
        EXPECT_FALSE(dialog.IsChecked(kFastPacing));
        Press(dialog, kFastPacing);
        Press(dialog, IDOK);
    });
    EXPECT_EQ(ticked, IDOK);
    const Settings stored = Reloaded();
    EXPECT_TRUE(stored.FastPacing(LinkType::Serial));
    EXPECT_FALSE(stored.FastPacing(LinkType::Network));
    // ConnectionValuesOf gives the choice of the link type in force, here the serial one.
    EXPECT_TRUE(ConnectionValuesOf(stored).fastPacing);

    // The second dialog opens from the settings the first one changed. Switching to the network
    // link and back must bring the tick back, then Escape leaves the stored choice alone.
    Run([](ConnectionDialog& dialog) {
        EXPECT_TRUE(dialog.IsChecked(kFastPacing));
        Press(dialog, kNetwork);
        EXPECT_FALSE(dialog.IsChecked(kFastPacing));
        Press(dialog, kSerial);
        EXPECT_TRUE(dialog.IsChecked(kFastPacing));
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    EXPECT_TRUE(Reloaded().FastPacing(LinkType::Serial));
}

TEST_F(ConnectionDialogTest, ShowsTheDeviceTheNumberOpens) {
    // An entry under Ports overrides the device of that number. Number 12 has no entry and falls
    // back to /dev/ttyS11, one less than the number.
    store.WriteString("Ports", "COM3", "/dev/pts/7");
    Run([](ConnectionDialog& dialog) {
        Press(dialog, kSerial);
        EXPECT_EQ(dialog.ControlText(kDevicePath), "");
        TypeInto(dialog, kComPort, "3");
        EXPECT_EQ(dialog.ControlText(kDevicePath), "/dev/pts/7");
        TypeInto(dialog, kComPort, "12");
        EXPECT_EQ(dialog.ControlText(kDevicePath), "/dev/ttyS11");
    });
}

// The system's ports as a test sets them; they may change while the dialog is open.
class FakePorts : public SerialPortEnumerator {
public:
    // Returns the ports as they are at the moment of the call, so a test changes what the dialog
    // sees next by editing the vector.
    std::vector<SerialAdapter> Ports() const override { return ports; }
    std::vector<SerialAdapter> ports;
};

const std::string kFtdiStable = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K1234-if00-port0";

// A USB adapter with a stable name, an ACM adapter this user may not open, a built-in port.
std::vector<SerialAdapter> PresentPorts() {
    // The order differs from the rows the tests expect, so the tests also show that the list sorts
    // by device. The last member tells whether the user may open the port and which group would
    // allow it; an empty group means that joining one does not help.
    return {
        {"/dev/ttyUSB0", kFtdiStable, "FTDI", "FT232R USB UART", "A10K1234", {}},
        {"/dev/ttyACM0", "", "Arduino", "USB Serial", "", {SerialAccess::kDenied, "dialout"}},
        {"/dev/ttyS0", "", "", "", "", {}},
        {"/dev/ttyS1", "", "", "", "", {SerialAccess::kDenied, ""}},
    };
}

class AdapterListTest : public ConnectionDialogTest {
protected:
    int RunListing(std::function<void(ConnectionDialog&)> script) {
        Script<ConnectionDialog>(IDD_CONNECTION, std::move(script));
        ConnectionDialog dialog(settings, MakeSerialPortResolver(store), nullptr);
        // Has to come before DoModal, because the script expects the rows to be there already.
        dialog.ListSerialPorts(store, fake);
        return dialog.DoModal();
    }

    static QListWidget* List(ConnectionDialog& dialog) {
        return dialog.ControlAs<QListWidget>(kAdapterList);
    }
    // The row must exist: item() gives null for a row outside the list.
    static QString Row(ConnectionDialog& dialog, int row) {
        return List(dialog)->item(row)->text();
    }

    AdapterListTest() { fake.ports = PresentPorts(); }

    FakePorts fake;
};

// Rows in device order: ttyACM0, ttyS0, ttyS1, ttyUSB0.
constexpr int kAcmRow = 0;
constexpr int kBuiltInRow = 1;
constexpr int kOwnerOnlyRow = 2;
constexpr int kUsbRow = 3;

TEST_F(AdapterListTest, ChoosingAnAdapterMapsItsStableNameToAFreePortNumber) {
    const int result = RunListing([](ConnectionDialog& dialog) {
        // ASSERT leaves only the script, not the whole test, and keeps Row from reaching for a
        // missing item.
        ASSERT_EQ(List(dialog)->count(), 4);
        EXPECT_EQ(Row(dialog, kUsbRow),
                  "/dev/ttyUSB0 — FTDI, FT232R USB UART, серийный номер A10K1234\n"
                  "    usb-FTDI_FT232R_USB_UART_A10K1234-if00-port0");
        EXPECT_EQ(Row(dialog, kBuiltInRow), "/dev/ttyS0");
        Press(dialog, kSerial);
        List(dialog)->setCurrentRow(kUsbRow);
        // COM1 and COM2 are the built-in /dev/ttyS0 and /dev/ttyS1, so the adapter takes the
        // first number that hides no port of the system.
        EXPECT_EQ(dialog.ControlText(kComPort), "3");
        EXPECT_EQ(dialog.ControlText(kDevicePath), QString::fromStdString(kFtdiStable));
        EXPECT_EQ(dialog.ControlText(kAdapterNote), "");
        Press(dialog, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(Reloaded().comPort, 3);
    // A resolver made afresh from the store proves that the mapping was written, not just shown.
    // The by-id name is kept because /dev/ttyUSB numbers can change when adapters are plugged in
    // again.
    EXPECT_EQ(MakeSerialPortResolver(store)(3), kFtdiStable);
}

TEST_F(AdapterListTest, ABuiltInPortKeepsItsNumberWithoutAnOverride) {
    RunListing([](ConnectionDialog& dialog) {
        Press(dialog, kSerial);
        List(dialog)->setCurrentRow(kBuiltInRow);
        EXPECT_EQ(dialog.ControlText(kComPort), "1");
        Press(dialog, IDOK);
    });
    EXPECT_EQ(Reloaded().comPort, 1);
    // "none" is the default passed in, so getting it back means no entry was written. COM1 leads
    // to /dev/ttyS0 without one.
    EXPECT_EQ(store.ReadString("Ports", "COM1", "none"), "none");
}

// The same port number on another adapter changes the link although the six values stay.
TEST_F(AdapterListTest, TheSameNumberOnAnotherAdapterIsAChange) {
    // No override exists yet, so number 3 stands for a built-in port name before the choice.
    // Choosing the adapter gives number 3 again, and only the device behind it differs; OK must
    // still report a change.
    settings.linkType = LinkType::Serial;
    settings.comPort = 3;
    settings.SaveConnection();
    const int result = RunListing([](ConnectionDialog& dialog) {
        List(dialog)->setCurrentRow(kUsbRow);
        EXPECT_EQ(dialog.ControlText(kComPort), "3");
        Press(dialog, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(MakeSerialPortResolver(store)(3), kFtdiStable);
}

TEST_F(AdapterListTest, APortThatMayNotBeOpenedSaysWhyAndHow) {
    RunListing([](ConnectionDialog& dialog) {
        Press(dialog, kSerial);
        EXPECT_TRUE(Row(dialog, kAcmRow).startsWith("нет доступа: /dev/ttyACM0 — Arduino"));
        List(dialog)->setCurrentRow(kAcmRow);
        const QString note = dialog.ControlText(kAdapterNote);
        // The note must name the group and give the command for the current user, so the expected
        // command is built from the same user name.
        EXPECT_TRUE(note.contains("группы dialout")) << note.toStdString();
        EXPECT_TRUE(
            note.contains(QString::fromStdString(JoinGroupCommand("dialout", CurrentUserName()))))
            << note.toStdString();
        // A device only its owner may open names no group to join.
        List(dialog)->setCurrentRow(kOwnerOnlyRow);
        EXPECT_EQ(dialog.ControlText(kAdapterNote),
                  "Нет прав на открытие /dev/ttyS1: его открывает только владелец. Попросите "
                  "администратора дать доступ к порту.");
    });
}

TEST_F(AdapterListTest, APortThatVanishesWhileOpenIsListedAsGone) {
    RunListing([this](ConnectionDialog& dialog) {
        Press(dialog, kSerial);
        List(dialog)->setCurrentRow(kUsbRow);
        // The USB adapter is the first element of PresentPorts, although it has the last row in
        // the list.
        fake.ports.erase(fake.ports.begin());  // the USB adapter is pulled out
        QTest::qWait(1500);                    // the list follows the system each second
        // The gone adapter keeps its row and stays selected, so the count remains 4 with three
        // ports present.
        ASSERT_EQ(List(dialog)->count(), 4);
        EXPECT_TRUE(Row(dialog, kUsbRow).startsWith("отключен: /dev/ttyUSB0 — FTDI"));
        EXPECT_EQ(List(dialog)->currentRow(), kUsbRow);
        EXPECT_EQ(dialog.ControlText(kAdapterNote),
                  "Адаптер FTDI, FT232R USB UART, серийный номер A10K1234 отключен. Подключите "
                  "его снова или выберите другой порт.");
        // A gone adapter gives no port number.
        List(dialog)->setCurrentRow(kBuiltInRow);
        EXPECT_EQ(dialog.ControlText(kComPort), "1");
        TypeInto(dialog, kComPort, "7");
        List(dialog)->setCurrentRow(kUsbRow);
        EXPECT_EQ(dialog.ControlText(kComPort), "7");
    });
}

TEST_F(AdapterListTest, NoPortsAreSaidSo) {
    fake.ports.clear();
    RunListing([](ConnectionDialog& dialog) {
        EXPECT_EQ(List(dialog)->count(), 0);
        // The note appears without any row being chosen, since there is none to choose.
        EXPECT_EQ(dialog.ControlText(kAdapterNote), "Последовательные порты не найдены.");
    });
}

}  // namespace
