// The game's code: its module (game.js) and its WebAssembly (game.wasm),
// asked for at once, each once, the WebAssembly compiled as it streams in
// (one fetch, the same in every engine). The page's start asks for them as
// soon as its first frame is painted; game_bridge.mjs, which runs the game,
// takes them from here. The one-file page (kartovenza.html, built by
// web/tools/deliver.mjs) carries the WebAssembly in itself, in base64.
export const inlinedGame = globalThis.kartovenzaGame;
let gameModule = null;
let compiled = null;

export function loadGame() {
  gameModule ??= import('./game.js');
  compiled ??= inlinedGame
    ? WebAssembly.compile(Uint8Array.from(atob(inlinedGame), (c) => c.charCodeAt(0)))
    : WebAssembly.compileStreaming(fetch(new URL('game.wasm', import.meta.url)));
  return { gameModule, compiled };
}
