{ keepTriggers: false, loadingPeriod: 300, zoomPosition: "topleft",
  centre: [35.172222, 136.883333], zoom: 16,
  arrow: { size: [18, 25], anchor: [7, 27] }, camera: { size: [19, 15], anchor: [9, 7] },
  node: { size: [7, 7], anchor: [3, 3] }, routeOpacity: 0.5 }
