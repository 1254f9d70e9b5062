"""The keyed register hash, written again from its description, as an oracle.

  keyed_register.py INITIAL TAPS < lines of "KEY<TAB>ALGORITHM"

prints the hash of each line's key (64 hex digits for "SHA256", 40 else).
"""
import sys


def register(key, initial, taps, width=256):
    def bits(text):
        out = []
        for c in text:
            v = int(c, 16) if c in '0123456789abcdefABCDEF' else 0
            out += [(v >> b) & 1 for b in (3, 2, 1, 0)]
        return out
    r, t, k = bits(initial[:width // 4]), bits(taps[:width // 4]), bits(key)
    for s in range(320):
        f = 0
        for i in range(width):
            f ^= r[i] & t[i]
        if s < len(k):
            f ^= k[s]
        r = r[1:] + [f]
    return ''.join('%x' % (r[i] * 8 + r[i + 1] * 4 + r[i + 2] * 2 + r[i + 3]) for i in range(0, width, 4))


if __name__ == '__main__':
    initial, taps = sys.argv[1:3]
    for line in sys.stdin.read().splitlines():
        key, algorithm = (line.split('\t') + [''])[:2]
        print(register(key, initial, taps, 256 if algorithm == 'SHA256' else 160))
