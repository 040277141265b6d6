// Anchor of the packet-format library; the formats themselves live beside it.
