"""The end-to-end cases: each function case_NAME(session) is one ctest test (see
CMakeLists.txt). The steps users repeat (sign on, open the journal, type an order) are the
helpers below, so a new case reads as what the user does."""
import os
import time

import pyatspi

import dump_tree
from pordex_e2e import BANKS, check, description_id, state, wait_for, with_key

MAIN_TITLE = "Подготовка платежных поручений"
JOURNAL_TITLE = "Сводный журнал платежных поручений"

PAYER_BIK, RECIPIENT_BIK = "044525593", "044525225"
PAYER_ACCOUNT = with_key(PAYER_BIK, "40702810000000001234")
RECIPIENT_ACCOUNT = with_key(RECIPIENT_BIK, "40702810038000004321")


def no_nameless(session, window):
    """Nothing the user works with in the window goes without a name."""
    lines, bad = dump_tree.dump(session.app, window.title)
    if os.environ.get("PORDEX_E2E_DUMP"):
        print("\n".join(lines))
    check(not bad, f"nameless controls in {window.title!r}:\n" + "\n".join(bad))


def sign_on(session):
    """Start → sign-on → "Готово???" → "Запуск системы"; returns the main menu."""
    session.start()
    frame = session.window(MAIN_TITLE, role=pyatspi.ROLE_FRAME)
    frame.press("Ввод кода и пароля для запуска системы")
    sign = session.window("Ввод кода пользователя")
    no_nameless(session, sign)
    sign.press("Готово???")
    sign.press("Запуск системы")
    session.window_closed("Ввод кода пользователя")
    return session.window(MAIN_TITLE, role=pyatspi.ROLE_DIALOG)


def open_journal(session, menu):
    menu.press("Подготовка платежных поручений", role=pyatspi.ROLE_MENU_ITEM)
    journal = session.window(JOURNAL_TITLE)
    no_nameless(session, journal)
    return journal


def fill_order(form, amount="12345.67", vat="20", purpose="Оплата по счету 17",
               payer_account=PAYER_ACCOUNT, date=None):
    """Types an order as a user does."""
    date = date or time.strftime("%d/%m/%Y")
    form.type(date, "Дата документа")
    form.type(PAYER_BIK, "БИК банка плательщика")
    form.type(payer_account, "Счет плательщика")
    form.type("7701000001", "ИНН плательщика")
    form.set_text("ООО Ромашка", "Наименование плательщика")
    form.type(RECIPIENT_BIK, "БИК банка получателя")
    form.type(RECIPIENT_ACCOUNT, "Счет получателя")
    form.type("7707083893", "ИНН получателя")
    form.set_text("ПАО Получатель", "Наименование получателя")
    form.type("5", "Приоритет платежа")
    form.type(vat, "Ставка НДС")
    form.type(amount, "Сумма платежа")
    form.set_text(purpose, "Назначение платежа")


def ready_and_ok(form):
    """"Готово???" checks the order and completes the banks' details from the directory;
    OK saves it."""
    form.press("Готово???")
    form.wait_text("Нажмите ОК для записи в базу", id="?MES_REW")
    for bik, whose in ((PAYER_BIK, "плательщика"), (RECIPIENT_BIK, "получателя")):
        name, ks = BANKS[bik]
        check(form.value(f"Наименование банка {whose}") == name and
              form.value(f"Корсчет банка {whose}") == ks,
              f"the {whose} bank's details did not come from the directory")
    form.press("OK")
    form.session.window_closed(form.title)


def add_order(session, journal, **order):
    journal.press("Добавить")
    form = session.window("Добавить???")
    fill_order(form, **order)
    ready_and_ok(form)


def journal_rows(journal, count):
    """The journal's rows once it shows `count` of them."""
    table = journal.table()
    return wait_for(f"{count} rows in the journal",
                    lambda: (lambda r: r if len(r) == count else None)(table.rows()))


def stored_orders(session):
    return session.query("select N_DOK, SUMMA, N_SC_A, N_SC_B, MFO_B, NAME from REW")


def finish(session, menu):
    """"Закончить работу???" closes the main menu while the frame stays; the frame's "Выход"
    ends the program with exit code 0."""
    menu.press("Закончить работу???")
    wait_for("the main menu to close", menu.gone)
    check(session.proc.poll() is None, "the program ended with the main menu")
    frame = session.window(MAIN_TITLE, role=pyatspi.ROLE_FRAME)
    frame.press("Выход", role=pyatspi.ROLE_MENU_ITEM)
    code = session.exit_code()
    check(code == 0, f"the program ended with exit code {code}")


# ------------------------------------------------------------------ cases

def case_order_road(s):
    """One order from sign-on to the saved PDF and the end of the program."""
    menu = sign_on(s)
    journal = open_journal(s, menu)
    journal.press("Добавить")
    form = s.window("Добавить???")
    no_nameless(s, form)
    check(form.value("Номер документа") == "1", "a new order in an empty journal is not number 1")
    fill_order(form)
    ready_and_ok(form)

    rows = journal_rows(journal, 1)
    headers = journal.table().headers()
    check(headers == ["Дата", "Nдок", "БИК банка", "Л/с получателя", "Л/с плательщика", "Сумма"],
          f"the journal's columns are {headers}")
    check(rows[0][1] == "1" and rows[0][5] == "12,345.67",
          f"the journal shows {rows}")
    check(RECIPIENT_ACCOUNT in rows[0], f"the journal shows {rows}")
    stored = stored_orders(s)
    check(len(stored) == 1, f"stored: {stored}")
    n_dok, summa, n_sc_a, n_sc_b, mfo_b, name = stored[0]
    check((n_dok.strip(), summa, n_sc_a, n_sc_b, mfo_b) ==
          ("1", 12345.67, PAYER_ACCOUNT, RECIPIENT_ACCOUNT, int(RECIPIENT_BIK)),
          f"stored: {stored[0]}")
    check("Оплата по счету 17" in name and "НДС" in name, f"stored purpose: {name!r}")

    # Printing: the order opened from the journal, its preview saved as a PDF.
    journal.press("Изменить")
    form = s.window("Изменить???")
    form.press("Напечатать")
    preview = s.window("Предварительный просмотр")
    no_nameless(s, preview)
    preview.press("Сохранить\tCtrl+S", role=pyatspi.ROLE_MENU_ITEM)
    pdf = save_preview(s, os.path.join(s.home, "pdf"))
    text = " ".join(s.pdf_text(pdf).split())
    for expected in ("ПЛАТЕЖНОЕ ПОРУЧЕНИЕ N 1 ", "12345-67",
                     "Двенадцать тысяч триста сорок пять рублей 67 копеек"):
        check(expected in text, f"the PDF lacks {expected!r}:\n{text}")
    preview.press("Выход", role=pyatspi.ROLE_MENU_ITEM)
    s.window_closed("Предварительный просмотр")
    form.press("Закрыть")
    s.window_closed("Изменить???")
    journal.press("Закрыть")
    s.window_closed(JOURNAL_TITLE)
    finish(s, menu)


def save_preview(s, folder):
    """Saves the preview's pages into `folder`; returns the PDF's path."""
    dialog = s.window("Выберите папку для сохранения отчета")
    os.makedirs(folder, exist_ok=True)
    dialog.type(folder, "Каталог:")
    dialog.press("Выбрать")
    saved = s.window("Сохранение")
    check(any("Отчет сохранен" in t for t in saved.texts()), f"saving says {saved.texts()}")
    saved.press("OK")
    pdfs = [f for f in os.listdir(folder) if f.endswith(".pdf")]
    check(len(pdfs) == 1, f"the folder holds {os.listdir(folder)}")
    return os.path.join(folder, pdfs[0])


def case_failing_check(s):
    """A wrong key digit in the payer's account: the check's message in the message line, the
    focus on the account, nothing stored."""
    menu = sign_on(s)
    journal = open_journal(s, menu)
    journal.press("Добавить")
    form = s.window("Добавить???")
    key = PAYER_ACCOUNT[8]
    wrong = PAYER_ACCOUNT[:8] + str((int(key) + 1) % 10) + PAYER_ACCOUNT[9:]
    fill_order(form, payer_account=wrong)
    heard = s.listen("object:property-change:accessible-name")
    form.press("Готово???")
    message = "Некорр.счет плательщ.(по ключу)"
    form.wait_text(message, id="?MES_REW")
    # The message line is live: a screen reader is told the new message, not only shown it.
    s.hear("the message announced", heard,
           lambda e: description_id(e[1]) == "?MES_REW" and message in e[2])
    account = form.find("Счет плательщика", role=pyatspi.ROLE_TEXT)
    wait_for("the focus on the payer's account",
             lambda: account.getState().contains(pyatspi.STATE_FOCUSED))
    check(not form.find_all("OK", role=pyatspi.ROLE_PUSH_BUTTON),
          "OK shows after a failed check")
    # Mended, the order passes.
    form.type(PAYER_ACCOUNT, "Счет плательщика")
    ready_and_ok(form)
    journal_rows(journal, 1)
    check(len(stored_orders(s)) == 1, "the mended order was not stored")


def case_journal_search_change_copy_delete(s):
    menu = sign_on(s)
    journal = open_journal(s, menu)
    add_order(s, journal, amount="100.00", purpose="Оплата аренды за март")
    add_order(s, journal, amount="200.00", purpose="Оплата поставки угля")
    journal_rows(journal, 2)

    # Search by a fragment of the purpose, then back to every order.
    journal.set_text("угл", id="?NAME_N")
    journal.press("Поиск")
    rows = journal_rows(journal, 1)
    check(rows[0][5] == "200.00", f"the search for 'угл' shows {rows}")
    journal.press("Сброс результатов поиска")
    rows = journal_rows(journal, 2)

    # Change: the amount of the first listed order.
    journal.table().select(0)
    changed_number = rows[0][1]
    journal.press("Изменить")
    form = s.window("Изменить???")
    form.type("333.33", "Сумма платежа")
    ready_and_ok(form)
    wait_for("the changed amount in the journal",
             lambda: [r for r in journal.table().rows() if r[1] == changed_number and
                      r[5] == "333.33"])
    amounts = sorted(a for _, a, *_ in stored_orders(s))
    check(amounts in ([100.0, 333.33], [200.0, 333.33]), f"stored amounts {amounts}")

    # Copy: a third order, numbered next, for one kopeck.
    journal.press("Изменить")
    form = s.window("Изменить???")
    form.press("Скопировать")
    form.wait_text("П/п скопировано", id="?MES_REW")
    form.press("Закрыть")
    s.window_closed("Изменить???")
    journal_rows(journal, 3)
    copies = [r for r in stored_orders(s) if r[1] == 0.01]
    check(len(copies) == 1 and copies[0][0].startswith("3"), f"stored {stored_orders(s)}")

    # Delete: the copy goes, the others stay.
    rows = journal.table().rows()
    journal.table().select(next(i for i, r in enumerate(rows) if r[5] == "0.01"))
    journal.press("Удалить")
    form = s.window("Удалить???")
    form.press("OK")
    s.window_closed("Удалить???")
    rows = journal_rows(journal, 2)
    check(all(r[5] != "0.01" for r in rows), f"the journal still shows the copy: {rows}")
    check(len(stored_orders(s)) == 2, f"stored {stored_orders(s)}")
    journal.press("Закрыть")
    finish(s, menu)


def case_lists_and_calendar(s):
    """A payer and a recipient kept in their lists from the main menu, chosen on a new order
    with "Выбрать из списка" and "Выбрать стандартного"; the order's date picked in the
    calendar."""
    menu = sign_on(s)
    menu.press("Реквизиты плательщиков", role=pyatspi.ROLE_MENU_ITEM)
    payers = s.window("Список плательщиков")
    no_nameless(s, payers)
    payers.press("Добавить")
    form_title = "Ввод- корректировка реквизитов плательщиков"
    form = s.window(form_title)
    no_nameless(s, form)
    form.type("1", id="?KBP:NOMER")
    form.type(PAYER_ACCOUNT, id="?KBP:N_SC_A")
    form.type("7701000001", id="?KBP:INN_PLA")
    form.set_text("ООО Ромашка", id="?KBP:N_PLA")
    form.type(PAYER_BIK, id="?KBP:MFO_A")
    form.press("OK")
    s.window_closed(form_title)
    wait_for("the payer in the list",
             lambda: [r for r in payers.table().rows() if PAYER_ACCOUNT in r])
    payers.press("Закрыть")
    s.window_closed("Список плательщиков")
    check(len(s.query("select NOMER from KBP", file="DATA/Kbp.dat")) == 1,
          "the payer was not stored")

    # A standard recipient: its form offers the next number by itself.
    recipients_title = "Список стандартных получателей платежей"
    menu.press("Реквизиты получателей", role=pyatspi.ROLE_MENU_ITEM)
    recipients = s.window(recipients_title)
    recipients.press("Добавить")
    form = s.window("Добавить???")
    form.set_text("ООО Получатель", id="?POL:N_POL")
    form.type("7707083893", id="?POL:INN_POL")
    form.type(RECIPIENT_ACCOUNT, id="?POL:N_SC")
    form.type(RECIPIENT_BIK, id="?POL:BIK")
    form.focus(id="?POL:NOMER")
    wait_for("the number offered", lambda: form.value(id="?POL:NOMER") == "1")
    form.press("OK")
    s.window_closed("Добавить???")
    wait_for("the recipient in the list",
             lambda: [r for r in recipients.table().rows() if "ООО Получатель" in r])
    recipients.press("Закрыть")
    s.window_closed(recipients_title)

    journal = open_journal(s, menu)
    journal.press("Добавить")
    order = s.window("Добавить???")
    order.press("Выбрать из списка")
    payers = s.window("Список плательщиков")
    payers.table().select(0)
    payers.press("Выбрать для плат.документа")
    s.window_closed("Список плательщиков")
    wait_for("the chosen payer on the order",
             lambda: order.value("Счет плательщика") == PAYER_ACCOUNT and
             order.value("Наименование плательщика") == "ООО Ромашка")
    order.press("Выбрать стандартного")
    recipients = s.window(recipients_title)
    recipients.table().select(0)
    recipients.press("Выбрать для плат.документа")
    s.window_closed(recipients_title)
    wait_for("the chosen recipient on the order",
             lambda: order.value("Счет получателя") == RECIPIENT_ACCOUNT and
             order.value("Наименование получателя") == "ООО Получатель")

    # The calendar opens on the order's date (today); a day on, chosen, is the new date.
    s.double_click(order.find(id="?REW:D_DOK"))
    calendar = s.window("Выбрать дату из календаря")
    no_nameless(s, calendar)
    calendar.press("Следующий день")
    calendar.press("Выбрать")
    s.window_closed("Выбрать дату из календаря")
    tomorrow = time.strftime("%d/%m/%Y", time.localtime(time.time() + 86400))
    wait_for("the chosen date on the order", lambda: order.value("Дата документа") == tomorrow)
    order.press("Закрыть")
    s.window_closed("Добавить???")
    journal.press("Закрыть")
    s.window_closed(JOURNAL_TITLE)
    finish(s, menu)


def press_without_focus(form, name):
    """Presses a button through its accessible action alone, as a screen reader's command
    does: the focus stays in the entry being edited."""
    node = form.find(name, role=pyatspi.ROLE_PUSH_BUTTON)
    act = node.queryAction()
    names = [act.getName(i) for i in range(act.nActions)]
    act.doAction(names.index(next(n for n in ("Press", "press", "click") if n in names)))


def case_amount_pressed_at_once(s):
    """An amount typed and "Готово???" pressed at once: the checks see what the entry shows."""
    menu = sign_on(s)
    journal = open_journal(s, menu)
    journal.press("Добавить")
    form = s.window("Добавить???")
    fill_order(form, amount="4800.00")
    form.type("-4800", "Сумма платежа")
    press_without_focus(form, "Готово???")
    form.wait_text("Неверное значение: Сумма платежа", id="?MES_REW")
    check(not form.find_all("OK", role=pyatspi.ROLE_PUSH_BUTTON),
          "OK shows for an amount with a minus")
    form.type("5100.00", "Сумма платежа")
    press_without_focus(form, "Готово???")
    form.wait_text("Нажмите ОК для записи в базу", id="?MES_REW")
    form.press("OK")
    s.window_closed("Добавить???")
    journal_rows(journal, 1)
    amounts = [a for _, a, *_ in stored_orders(s)]
    check(amounts == [5100.0], f"stored amounts {amounts}")
    journal.press("Закрыть")
    finish(s, menu)


def case_deletion_then_new_order(s):
    """After a deletion a new order never takes a number already in the journal."""
    menu = sign_on(s)
    journal = open_journal(s, menu)
    for amount in ("100.00", "200.00", "300.00"):
        add_order(s, journal, amount=amount)
    rows = journal_rows(journal, 3)
    journal.table().select(next(i for i, r in enumerate(rows) if r[1] == "1"))
    journal.press("Удалить")
    form = s.window("Удалить???")
    form.wait_text("Удалить это п/п?", id="?MES_REW")
    check(not form.find_all("Готово???", role=pyatspi.ROLE_PUSH_BUTTON) and
          not form.find_all("Скопировать", role=pyatspi.ROLE_PUSH_BUTTON),
          "the deletion offers the form's other buttons")
    form.press("OK")
    s.window_closed("Удалить???")
    journal_rows(journal, 2)
    journal.press("Добавить")
    form = s.window("Добавить???")
    check(form.value("Номер документа") == "4",
          f"the new order is offered {form.value('Номер документа')!r}")
    fill_order(form, amount="400.00")
    ready_and_ok(form)
    journal_rows(journal, 3)
    numbers = sorted(n.strip() for n, *_ in stored_orders(s))
    check(numbers == ["2", "3", "4"], f"stored numbers {numbers}")
    journal.press("Закрыть")
    finish(s, menu)


def case_order_by_keyboard(s):
    """An order typed with the keyboard only: the first entry has the focus, Tab goes in
    reading order, Enter on OK saves once "Готово???" has passed."""
    menu = sign_on(s)
    journal = open_journal(s, menu)
    journal.press("Добавить")
    form = s.window("Добавить???")
    s.activate(form)
    first = form.find("Отметка номера документа", role=pyatspi.ROLE_TEXT)
    wait_for("the focus on the first entry", lambda: state(first, pyatspi.STATE_FOCUSED))
    # Reading order: the mark, the number, then the date on the same line.
    s.keys("Tab", "Tab")
    date = next(n for n in form.find_all("Дата документа") if state(n, pyatspi.STATE_FOCUSABLE))
    wait_for("the focus on the date", lambda: state(date, pyatspi.STATE_FOCUSED))
    fill_order(form, amount="777.00")
    form.press("Готово???")
    form.wait_text("Нажмите ОК для записи в базу", id="?MES_REW")
    ok = form.find("OK", role=pyatspi.ROLE_PUSH_BUTTON)
    wait_for("the focus on OK", lambda: state(ok, pyatspi.STATE_FOCUSED))
    s.keys("Return")
    s.window_closed("Добавить???")
    journal_rows(journal, 1)
    check([a for _, a, *_ in stored_orders(s)] == [777.0], f"stored {stored_orders(s)}")
    journal.press("Закрыть")
    finish(s, menu)
