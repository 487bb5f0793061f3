#!/usr/bin/python3
"""Independent NumPy reference of Parlo's Whisper inference, for the tests.

Reads a ggml Whisper model file itself and computes, in float64:
  mel MODEL AUDIO PADDING OUT            log-mel features of AUDIO (raw float32 samples) followed
                                         by PADDING zero samples; OUT: float32, bins x frames
  forward MODEL MEL STEPS OUT_PREFIX TOKEN...
                                         encoder output of one window of MEL (float32, bins x
                                         2*audio_ctx), the logits after the prompt TOKEN..., and
                                         STEPS greedy tokens with the suppression rules; writes
                                         OUT_PREFIX.encoder, OUT_PREFIX.logits (float32),
                                         OUT_PREFIX.tokens (one token a line) and OUT_PREFIX.steps
                                         (float32: the logits before each greedy choice, one row
                                         per token of .tokens) and OUT_PREFIX.margins (per step,
                                         the best allowed logit minus the second best)
"""
import math
import struct
import sys

import numpy as np


def read_model(path):
    data = open(path, "rb").read()
    pos = 0

    def ints(n):
        nonlocal pos
        values = struct.unpack_from("<%di" % n, data, pos)
        pos += 4 * n
        return values

    (magic,) = struct.unpack_from("<I", data, 0)
    assert magic == 0x67676D6C
    pos = 4
    names = ["n_vocab", "n_audio_ctx", "n_audio_state", "n_audio_head", "n_audio_layer",
             "n_text_ctx", "n_text_state", "n_text_head", "n_text_layer", "n_mels", "ftype"]
    hp = dict(zip(names, ints(11)))
    n_mel, n_freq = ints(2)
    filters = np.frombuffer(data, np.float32, n_mel * n_freq, pos).reshape(n_mel, n_freq)
    pos += 4 * n_mel * n_freq
    (count,) = ints(1)
    tokens = []
    for _ in range(count):
        (length,) = ints(1)
        tokens.append(data[pos:pos + length])
        pos += length
    tensors = {}
    while pos < len(data):
        n_dims, name_len, ttype = ints(3)
        dims = ints(n_dims)
        name = data[pos:pos + name_len].decode()
        pos += name_len
        n = int(np.prod(dims))
        if ttype == 0:
            values = np.frombuffer(data, np.float32, n, pos).astype(np.float64)
            pos += 4 * n
        elif ttype == 1:
            values = np.frombuffer(data, np.float16, n, pos).astype(np.float64)
            pos += 2 * n
        elif ttype == 8:  # q8_0
            blocks = np.frombuffer(data, np.uint8, n // 32 * 34, pos).reshape(-1, 34)
            scale = blocks[:, :2].copy().view(np.float16).astype(np.float64)
            q = blocks[:, 2:].copy().view(np.int8).astype(np.float64)
            values = (q * scale).reshape(-1)
            pos += n // 32 * 34
        elif ttype == 6:  # q5_0
            blocks = np.frombuffer(data, np.uint8, n // 32 * 22, pos).reshape(-1, 22)
            scale = blocks[:, :2].copy().view(np.float16).astype(np.float64)
            high = blocks[:, 2:6].copy().view(np.uint32)[:, 0]
            packed = blocks[:, 6:].astype(np.int64)
            bits = (high[:, None] >> np.arange(32, dtype=np.uint32)[None, :]) & 1
            nibbles = np.concatenate([packed & 15, packed >> 4], axis=1)
            q = (nibbles | (bits.astype(np.int64) << 4)) - 16
            values = (q * scale).reshape(-1)
            pos += n // 32 * 22
        else:
            raise ValueError("type %d" % ttype)
        tensors[name] = values.reshape(tuple(reversed(dims)))
    return hp, filters.astype(np.float64), tokens, tensors


def log_mel(audio, filters, padding):
    x = np.concatenate([audio.astype(np.float64), np.zeros(padding)])
    n_fft, hop = 400, 160
    window = 0.5 - 0.5 * np.cos(2 * np.pi * np.arange(n_fft) / n_fft)
    padded = np.pad(x, n_fft // 2, mode="reflect")
    frames = 1 + len(x) // hop
    stft = np.stack([np.fft.rfft(padded[t * hop:t * hop + n_fft] * window)
                     for t in range(frames)], axis=1)
    power = np.abs(stft[:, :-1]) ** 2
    mel = filters @ power
    log_spec = np.log10(np.maximum(mel, 1e-10))
    log_spec = np.maximum(log_spec, log_spec.max() - 8.0)
    return (log_spec + 4.0) / 4.0


def gelu(x):
    return 0.5 * x * (1.0 + np.vectorize(math.erf)(x / math.sqrt(2.0)))


def layer_norm(x, t, prefix):
    mean = x.mean(-1, keepdims=True)
    var = ((x - mean) ** 2).mean(-1, keepdims=True)
    return (x - mean) / np.sqrt(var + 1e-5) * t[prefix + ".weight"] + t[prefix + ".bias"]


def linear(x, t, prefix, bias=True):
    y = x @ t[prefix + ".weight"].T
    return y + t[prefix + ".bias"] if bias else y


def attention(x, source, t, prefix, heads, causal_offset=None):
    q = linear(x, t, prefix + ".query")
    k = linear(source, t, prefix + ".key", bias=False)
    v = linear(source, t, prefix + ".value")
    d = q.shape[-1] // heads
    out = np.zeros_like(q)
    for h in range(heads):
        s = slice(h * d, (h + 1) * d)
        scores = (q[:, s] @ k[:, s].T) / math.sqrt(d)
        if causal_offset is not None:
            mask = np.arange(k.shape[0])[None, :] > np.arange(q.shape[0])[:, None] + causal_offset
            scores = np.where(mask, -np.inf, scores)
        scores = np.exp(scores - scores.max(-1, keepdims=True))
        out[:, s] = (scores / scores.sum(-1, keepdims=True)) @ v[:, s]
    return linear(out, t, prefix + ".out")


def conv1d(x, weight, bias, stride):
    # x: channels x frames; weight: out x in x 3; padding 1
    padded = np.pad(x, ((0, 0), (1, 1)))
    frames = (x.shape[1] + 2 - 3) // stride + 1
    out = np.zeros((weight.shape[0], frames))
    for k in range(3):
        out += weight[:, :, k] @ padded[:, k:k + stride * (frames - 1) + 1:stride]
    return out + bias.reshape(-1, 1)


def encoder(mel, hp, t):
    x = gelu(conv1d(mel, t["encoder.conv1.weight"], t["encoder.conv1.bias"], 1))
    x = gelu(conv1d(x, t["encoder.conv2.weight"], t["encoder.conv2.bias"], 2)).T
    x = x + t["encoder.positional_embedding"]
    for i in range(hp["n_audio_layer"]):
        p = "encoder.blocks.%d" % i
        h = layer_norm(x, t, p + ".attn_ln")
        x = x + attention(h, h, t, p + ".attn", hp["n_audio_head"])
        h = layer_norm(x, t, p + ".mlp_ln")
        x = x + linear(gelu(linear(h, t, p + ".mlp.0")), t, p + ".mlp.2")
    return layer_norm(x, t, "encoder.ln_post")


def decoder(tokens, xa, hp, t):
    x = t["decoder.token_embedding.weight"][tokens] + t["decoder.positional_embedding"][:len(tokens)]
    for i in range(hp["n_text_layer"]):
        p = "decoder.blocks.%d" % i
        h = layer_norm(x, t, p + ".attn_ln")
        x = x + attention(h, h, t, p + ".attn", hp["n_text_head"], causal_offset=0)
        h = layer_norm(x, t, p + ".cross_attn_ln")
        x = x + attention(h, xa, t, p + ".cross_attn", hp["n_text_head"])
        h = layer_norm(x, t, p + ".mlp_ln")
        x = x + linear(gelu(linear(h, t, p + ".mlp.0")), t, p + ".mlp.2")
    x = layer_norm(x, t, "decoder.ln")
    return x @ t["decoder.token_embedding.weight"].T


def special_tokens(n_vocab, text_tokens):
    eot = 50256 if n_vocab == 51864 else 50257 if n_vocab > 51864 else text_tokens
    return eot


def suppressed(tokens, eot, n_vocab):
    """Every special token but end-of-text, and the non-speech symbols."""
    banned = set(range(eot + 1, n_vocab))
    lookup = {b: i for i, b in reversed(list(enumerate(tokens[:eot])))}
    symbols = list('"#()*+/:;<=>@[\\]^_`{|}~「」『』')
    symbols += "<< >> <<< >>> -- --- -( -[ (' (\" (( )) ((( ))) [[ ]] {{ }} ♪♪ ♪♪♪".split()
    misc = set("♩♪♫♬♭♮♯")
    for text in [" -", " '"]:
        if text.encode() in lookup:
            banned.add(lookup[text.encode()])
    for symbol in symbols + sorted(misc):
        for text in [symbol, " " + symbol]:
            raw = text.encode()
            if raw in lookup:
                banned.add(lookup[raw])
            elif symbol in misc:
                prefixes = [lookup[raw[:n]] for n in range(len(raw), 0, -1) if raw[:n] in lookup]
                if prefixes:
                    banned.add(prefixes[0])
    return banned


def main():
    command = sys.argv[1]
    hp, filters, tokens, t = read_model(sys.argv[2])
    if command == "mel":
        audio = np.fromfile(sys.argv[3], np.float32)
        log_mel(audio, filters, int(sys.argv[4])).astype(np.float32).tofile(sys.argv[5])
        return
    mel = np.fromfile(sys.argv[3], np.float32).astype(np.float64).reshape(hp["n_mels"], -1)
    steps = int(sys.argv[4])
    prefix = sys.argv[5]
    prompt = [int(v) for v in sys.argv[6:]]
    xa = encoder(mel, hp, t)
    xa.astype(np.float32).tofile(prefix + ".encoder")
    logits = decoder(prompt, xa, hp, t)[-1]
    logits.astype(np.float32).tofile(prefix + ".logits")

    eot = special_tokens(hp["n_vocab"], len(tokens))
    banned = suppressed(tokens, eot, hp["n_vocab"])
    blank = tokens.index(b" ") if b" " in tokens[:eot] else None
    sequence = list(prompt)
    generated = []
    step_logits = []
    margins = []
    for step in range(steps):
        row = decoder(sequence, xa, hp, t)[-1].copy()
        step_logits.append(row.astype(np.float32))
        row[list(banned)] = -np.inf
        if step == 0:
            row[eot] = -np.inf
            if blank is not None:
                row[blank] = -np.inf
        token = int(np.argmax(row))
        margins.append(row[token] - np.max(np.delete(row, token)))
        generated.append(token)
        if token == eot:
            break
        sequence.append(token)
    with open(prefix + ".tokens", "w") as out:
        out.write("".join("%d\n" % v for v in generated))
    np.concatenate(step_logits).tofile(prefix + ".steps")
    with open(prefix + ".margins", "w") as out:
        out.write("".join("%.9g\n" % v for v in margins))


if __name__ == "__main__":
    main()
