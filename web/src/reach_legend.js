// The reach overlay's legend: which tint means what, in the words and colours of the legend
// under `vxlpreview --reach`'s picture, so that the page and the picture read alike. The voxel
// shader tints with these colours; the panel shows the legend. Imports nothing.
//   key     what the shader calls it
//   name    the legend's words (the picture writes them in capitals)
//   colour  0xRRGGBB; "no room to stand" is the shade the picture gives a light grey there

export const REACH_LEGEND = [
  { key: 'both', name: 'Both teams walk there', colour: 0xf0ede4 },
  { key: 'blue', name: 'Blue only', colour: 0x2f6bff },
  { key: 'green', name: 'Green only', colour: 0x2fd05a },
  { key: 'neither', name: 'Neither team', colour: 0xff3b2f },
  { key: 'noRoom', name: 'No room to stand', colour: 0x4c4c52 },
];

// The colour of the entry with that key.
export function reachColour(key) {
  return REACH_LEGEND.find((entry) => entry.key === key).colour;
}
