"""Every command that opens a modal window, given through the accessibility bus
as a screen reader or voice control gives it (the menu item's press action),
is answered at once: the bus has its answer before the window is closed, the
window is open, and it closes again through the bus.

Run by run-on-bus.sh against the program on the demo register."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "lib"))

import pyatspi  # noqa: E402

import accessibility_bus as bus  # noqa: E402

# The menus' commands and the windows they open; "List/Item" is an item of
# the popup menu of that list of the main window.
COMMANDS = (
    ("Список/Новая организация ...", "Новая организация..."),
    ("Настройка/Кураторы", "Список кураторов"),
    ("Настройка/Параметры", "Параметры"),
    ("Отчеты/Диаграммы", "Диаграммы"),
    ("Справка/О программе", "О программе «Тальвен»"),
    ("Список организаций/Карточка", None),  # captioned with the organisation's name
    ("Отраслевой рубрикатор/Новая отрасль...", "Название отрасли"),
)
# Promptly: the window's own event loop must not hold the answer.
ANSWER_SECONDS = 1.0


def main():
    # A call the program holds fails after this long instead of the bus's
    # default (up to 15 s while the program is starting).
    pyatspi.setTimeout(3000, 3000)
    app = bus.application()
    failures = []
    for path, title in COMMANDS:
        try:
            window, seconds, error = bus.open_window(app, path)
            opened = bus.name(window)
            answered = error is None and seconds < ANSWER_SECONDS
            print("%-42s answered in %.2f s; window %r" % (path, seconds, opened))
            if not answered:
                failures.append("%s: %s" % (path, "no answer in %.1f s" % seconds if error
                                             else "the answer took %.2f s" % seconds))
            if title is not None and opened != title:
                failures.append("%s: opened %r, not %r" % (path, opened, title))
            # While the window is open the program answers the bus: its
            # closing button is pressed through it at once too.
            closing = bus.close_window(app, window)
            if closing >= ANSWER_SECONDS:
                failures.append("%s: closing %r took the bus %.1f s" % (path, opened, closing))
        except bus.BusError as failure:
            failures.append("%s: %s" % (path, failure))
            break
    for failure in failures:
        print("FAILED " + failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
