"""An imitated service's answer held until the test lets it go."""
import os
import time


def hold_answer(folder):
    """Waits (a minute at most) until the file <folder>/release exists, and
    takes it away: the test writes it once it has done what it does while
    the client waits for the answer."""
    release = os.path.join(folder, "release")
    for _ in range(3000):
        if os.path.exists(release):
            os.remove(release)
            return
        time.sleep(0.02)
