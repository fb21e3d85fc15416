// A project's hexagon grids and their tiles; the grid id is "{projectId}:{name}".
export default ({ t, z, signedIn, id, projectFor, store }) => {
  const gridProject = (ctx, gridId) => projectFor(ctx.userId, gridId.split(':')[0]);
  const tilesOf = (gridId) => {
    if (!store.tiles.has(gridId)) store.tiles.set(gridId, []);
    return store.tiles.get(gridId);
  };
  return t.router({
    listGrids: signedIn.input(z.object({ projectId: id })).query(({ ctx, input }) => {
      projectFor(ctx.userId, input.projectId);
      return [];
    }),
    listTiles: signedIn.input(z.object({ gridId: id })).query(({ ctx, input }) => {
      gridProject(ctx, input.gridId);
      return tilesOf(input.gridId).map((x) => ({ ...x }));
    }),
    updateTile: signedIn
      .input(z.object({ gridId: id, q: z.number().int().min(-1000).max(1000), r: z.number().int().min(-1000).max(1000), label: z.string().max(200).optional(), color: z.string().regex(/^#[0-9a-fA-F]{6}$/).optional() }))
      .mutation(({ ctx, input }) => {
        gridProject(ctx, input.gridId);
        const tiles = tilesOf(input.gridId);
        let tile = tiles.find((x) => x.q === input.q && x.r === input.r);
        if (!tile) tiles.push((tile = { q: input.q, r: input.r }));
        if (input.label !== undefined) tile.label = input.label;
        if (input.color !== undefined) tile.color = input.color;
        return { ...tile };
      }),
  });
};
