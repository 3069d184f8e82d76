"""Where the generators write: an output root standing for assets/, and the list of files made."""
import os


class Output:
    def __init__(self, root):
        self.root = root
        self.written = []  # paths relative to the root, in the order they were written

    def write(self, rel, text):
        path = os.path.join(self.root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        # Fixed encoding and line ends: the committed files must come out byte for byte.
        with open(path, "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
        self.written.append(rel)
