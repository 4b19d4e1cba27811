// Where the browser keeps the career between visits: the key of the local
// storage that career_store.mjs saves it under, which the page's start
// (page.js) reads to tell a returning player from a first visit.
export const careerKey = 'kartovenza.career';
