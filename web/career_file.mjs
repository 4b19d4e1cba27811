// The career as a file, through the buttons "Baixar carreira" and
// "Carregar carreira": the same text as the terminal program's career file.
// A file loaded is judged first by the game's own strict reader, and read
// only when its size passes.
import { careerLoaded, careerToDownload, tellCareer } from './career_store.mjs';
import { checkCareerFile } from './game_bridge.mjs';

// play starts a new game; focusGame gives the keys back to the game.
export function careerFileButtons(play, focusGame) {
  document.getElementById('download').addEventListener('click', () => {
    const text = careerToDownload();
    if (text === null) {
      tellCareer('Ainda não há carreira para baixar: ela existe a partir do primeiro menu principal.');
      return;
    }
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([text], { type: 'text/plain' }));
    link.download = 'kartovenza-carreira.txt';
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 0);
    focusGame();
  });

  const loadFile = document.getElementById('load-file');
  document.getElementById('load').addEventListener('click', () => loadFile.click());
  loadFile.addEventListener('change', async () => {
    const file = loadFile.files[0];
    loadFile.value = '';
    if (!file) return;
    const { text, why } = await checkCareerFile(file);
    if (why) {
      tellCareer(`A carreira de ${file.name} não pôde ser carregada (${why}).`);
      focusGame();  // the game plays on
      return;
    }
    // The next game reads it, and the career line says so once it has.
    careerLoaded(text, file.name);
    play();
  });
}
