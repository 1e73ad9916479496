"""What the card's clock can show while a test looks at it, for the tests that compare a
running clock with pictures of the card at fixed times."""

import time


def candidates(before, after):
    """The times of day (HH:MM:SS) that a clock read between the wall-clock times
    `before` and `after` can show, the second before included."""
    seen = []
    t = int(before) - 1
    while t <= int(after) + 1:
        text = time.strftime("%H:%M:%S", time.localtime(t))
        if text not in seen:
            seen.append(text)
        t += 1
    return seen
